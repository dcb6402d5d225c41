/*
 * Tests TRemoteClient against loopback FTP, FTPES and SFTP servers from the test support code,
 * checking both the bytes that arrive and each server's command log. A fixture gives each test
 * three temporary folders and a questions list. The folders are the server root, the local photos
 * and the trust folder where accepted certificates and host keys end up. The trust callback adds
 * one line to the questions list per prompt. Each test builds a client from an account and
 * options, calls Connect, then ChangeFolder, MakeFolder and PutFile, and finally Disconnect.
 * Refusals surface as Error, with the server's reply inside the message.
 */
#include "core/publish/RemoteClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "support/LoopbackServers.h"
#include "support/TempDir.h"

namespace fotoloom {
namespace {

namespace fs = std::filesystem;

// Exact match against a whole line, not a substring.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool HasText(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The first word of the only line of a file that a shell command wrote.
std::string ShellWord(const std::string& command, const std::string& file) {
  // The command's standard output is redirected into the file, whose path is wrapped in single
  // quotes so folders with spaces still work.
  test::RunShell(command + " > '" + file + "'");
  const auto lines = test::FileLines(file);
  // Gives "" when the command wrote nothing; a line without a space makes find return npos, and
  // substr then keeps the whole line.
  return lines.empty() ? "" : lines[0].substr(0, lines[0].find(' '));
}

// rfind anchored at position 0 is a starts-with test.
bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

// Bytes of every value, so that a text-mode transfer or a cut-off shows.
std::vector<uint8_t> PhotoBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  // Multiplying by the odd number 7 runs through all 256 byte values in each block of 256, and i /
  // 256 shifts every later block: i = 1 gives 7, i = 37 gives 259 mod 256 = 3, i = 256 gives 1793
  // mod 256 = 1.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  // Sizes of 12 or less keep the plain pattern; larger ones also get CR, LF, LF at offsets 10 to
  // 12, which a line-ending conversion would rewrite or shorten.
  if (size > 12) {
    bytes[10] = '\r';
    bytes[11] = '\n';
    bytes[12] = '\n';
  }
  return bytes;
}

// Each test gets fresh temporary folders, so trust entries and server files never carry over
// between tests.
class RemoteClientTest : public ::testing::Test {
 protected:
  test::TempDir server_dir;
  test::TempDir local;
  test::TempDir trust;
  std::vector<std::string> questions;

  // Writes the pattern of the given size under the local folder and returns its full path for
  // PutFile.
  std::string LocalPhoto(const std::string& name, size_t size) {
    test::WriteFileBytes(local.File(name), PhotoBytes(size));
    return local.File(name);
  }

  // Every option set built here shares the fixture's trust folder, so what one client accepts is
  // seen by the next client in the same test.
  TRemoteOptions Options(bool accept) {
    TRemoteOptions options;
    options.trust_folder = trust.Path();
    // Each prompt is recorded as "host key|cert fingerprint [doubt]", and the fixed answer is
    // returned; tests count and compare these lines to see when a client asked.
    options.trust = [this, accept](const TUnknownServer& server) {
      questions.push_back(server.host + (server.host_key ? " key " : " cert ") +
                          server.fingerprint + (server.doubt.empty() ? "" : " " + server.doubt));
      return accept;
    };
    return options;
  }
};

// One 300000-byte photo is sent twice over FTP, first in active and then in passive mode, and each
// copy must arrive byte for byte.
TEST_F(RemoteClientTest, FtpSendsBinaryFilesInActiveAndPassiveMode) {
  test::FtpServer server(server_dir.Path());
  fs::create_directories(server.Root() + "www");
  const std::string photo = LocalPhoto("foto 1.jpg", 300000);
  for (const bool passive : {false, true}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    // The account fields go in this order: protocol, host, port, user, password, start folder,
    // passive flag.
    TRemoteClient client({TRemoteProtocol::Ftp, "127.0.0.1", server.Port(), test::FtpServer::kUser,
                          test::FtpServer::kPassword, "", passive},
                         Options(false));
    client.Connect();
    client.ChangeFolder("www");
    uint64_t last_sent = 0, last_total = 0;
    // The name with a space in active mode checks that STOR carries it unquoted; the callback
    // asserts that the sent count never goes down.
    client.PutFile(photo, passive ? "b.jpg" : "a b.jpg", [&](uint64_t sent, uint64_t total) {
      EXPECT_GE(sent, last_sent);
      last_sent = sent;
      last_total = total;
    });
    client.Disconnect();
    // The last progress report must equal the file size, for both the sent and the total count.
    EXPECT_EQ(last_sent, 300000u);
    EXPECT_EQ(last_total, 300000u);
    EXPECT_EQ(test::ReadFileBytes(server.Root() + (passive ? "www/b.jpg" : "www/a b.jpg")),
              PhotoBytes(300000));
  }
  // The command log spans both passes, so active and passive commands are both in it.
  const auto commands = server.Commands();
  // Active mode announces the loopback address as comma-separated IPv4 octets in PORT, and EPRT
  // must not be used.
  EXPECT_TRUE(HasPrefix(commands, "PORT 127,0,0,1,"));
  EXPECT_TRUE(HasPrefix(commands, "EPSV") || HasPrefix(commands, "PASV"));
  EXPECT_FALSE(HasPrefix(commands, "EPRT"));
  EXPECT_TRUE(Has(commands, "TYPE I"));
  EXPECT_TRUE(Has(commands, "STOR a b.jpg"));
  EXPECT_TRUE(Has(commands, "QUIT"));
}

// Checks that a refused login and refused commands raise Error with the server's numbered reply
// appended, and that the session survives them.
TEST_F(RemoteClientTest, FtpRefusalsCarryTheServersReply) {
  test::FtpServer server(server_dir.Path());
  fs::create_directories(server.Root() + "bestaat");
  TRemoteAccount account{
      TRemoteProtocol::Ftp, "127.0.0.1", server.Port(), test::FtpServer::kUser, "fout", "", true};
  // Messages name the server as host:port, built the same way here.
  const std::string server_name = "127.0.0.1:" + std::to_string(server.Port());
  TRemoteClient refused(account, Options(false));
  // The inner catch checks the text and rethrows, so EXPECT_THROW still sees an Error leave the
  // statement.
  EXPECT_THROW(
      try { refused.Connect(); } catch (const Error& error) {
        EXPECT_EQ(error.what(), "De server " + server_name +
                                    " heeft de gebruikersnaam of het wachtwoord geweigerd. (530 "
                                    "Authentication failed.)");
        throw;
      },
      Error);

  // Same account with the right password, so a second client can log in.
  account.password = test::FtpServer::kPassword;
  TRemoteClient client(account, Options(false));
  client.Connect();
  EXPECT_THROW(
      try { client.MakeFolder("bestaat"); } catch (const Error& error) {
        EXPECT_EQ(error.what(),
                  "De server " + server_name + " heeft de opdracht geweigerd. (550 File exists.)");
        throw;
      },
      Error);
  // An empty folder is still sent (this server takes it for the login folder).
  client.ChangeFolder("");
  // The command goes out as "CWD " with a trailing space and an empty argument.
  EXPECT_TRUE(Has(server.Commands(), "CWD "));
  EXPECT_THROW(client.ChangeFolder("bestaat-niet"), Error);
  // A local file that cannot be opened.
  EXPECT_THROW(
      try { client.PutFile(local.File("weg.jpg"), "weg.jpg"); } catch (const Error& error) {
        // A missing local file fails on the client side, not on the server.
        EXPECT_NE(std::string(error.what()).find("Cannot open file"), std::string::npos);
        throw;
      },
      Error);
  // The session goes on after each refusal.
  client.MakeFolder("nieuw");
  client.ChangeFolder("nieuw");
  client.PutFile(LocalPhoto("x.jpg", 10), "x.jpg");
  EXPECT_TRUE(fs::exists(server.Root() + "nieuw/x.jpg"));
}

// Each argument carries CR LF followed by a second FTP command, which would run if the text were
// sent as is.
TEST_F(RemoteClientTest, NamesWithLineBreaksNeverReachTheServer) {
  test::FtpServer server(server_dir.Path());
  fs::create_directories(server.Root() + "www");
  test::WriteFileBytes(server.Root() + "index.html", {'x'});
  const std::string photo = LocalPhoto("a.jpg", 10);
  TRemoteClient client({TRemoteProtocol::Ftp, "127.0.0.1", server.Port(), test::FtpServer::kUser,
                        test::FtpServer::kPassword, "", true},
                       Options(false));
  client.Connect();
  // Folder change, folder creation and upload each get an injected DELE or RMD.
  const std::function<void()> calls[] = {
      [&] { client.ChangeFolder("www\r\nDELE index.html"); },
      [&] { client.MakeFolder("nieuw\r\nRMD www"); },
      [&] { client.PutFile(photo, "a.jpg\r\nDELE index.html"); },
  };
  // Each call must throw instead of sending anything.
  for (const auto& call : calls) EXPECT_THROW(call(), Error);
  // Same check for the password, sent during login.
  TRemoteClient login({TRemoteProtocol::Ftp, "127.0.0.1", server.Port(), test::FtpServer::kUser,
                       std::string(test::FtpServer::kPassword) + "\r\nDELE index.html", "", true},
                      Options(false));
  EXPECT_THROW(login.Connect(), Error);
  client.Disconnect();
  // No logged command may contain DELE or RMD, so no injected text reached the server even as part
  // of a line.
  for (const std::string& command : server.Commands()) {
    EXPECT_EQ(command.find("DELE"), std::string::npos) << command;
    EXPECT_EQ(command.find("RMD"), std::string::npos) << command;
  }
  // Both targets of the injected commands are still there.
  EXPECT_TRUE(fs::exists(server.Root() + "index.html"));
  EXPECT_TRUE(fs::exists(server.Root() + "www"));
}

// FTPES: the self-signed certificate must be refused while the trust callback says no, accepted
// once it says yes, and remembered afterwards.
TEST_F(RemoteClientTest, FtpesRefusesAnUntrustedCertificateUntilTheUserAcceptsIt) {
  test::MakeCertificate(server_dir.Path());
  // The second argument makes this server speak TLS using the certificate made just above.
  test::FtpServer server(server_dir.Path(), true);
  const TRemoteAccount account{
      TRemoteProtocol::Ftpes,     "127.0.0.1", server.Port(), test::FtpServer::kUser,
      test::FtpServer::kPassword, "",          true};
  const std::string server_name = "127.0.0.1:" + std::to_string(server.Port());
  TRemoteClient refusing(account, Options(false));
  try {
    refusing.Connect();
    FAIL() << "an untrusted certificate was accepted";
  } catch (const Error& error) {
    // The refusal message carries the reason and an SHA256 fingerprint.
    EXPECT_NE(std::string(error.what())
                  .find("wordt niet vertrouwd: het certificaat is door de server zelf "
                        "ondertekend (SHA256:"),
              std::string::npos)
        << error.what();
  }
  // One prompt for the one refused connection.
  ASSERT_EQ(questions.size(), 1u);
  // The recorded prompt starts with host:port, "cert" and the fingerprint, and includes the
  // self-signed reason as its doubt text.
  EXPECT_EQ(questions[0].rfind(server_name + " cert SHA256:", 0), 0u) << questions[0];
  EXPECT_TRUE(HasText(questions[0], " het certificaat is door de server zelf ondertekend"))
      << questions[0];
  // The log shows a password command as "PASS ***", so its absence means no login was tried over
  // the untrusted channel.
  EXPECT_FALSE(Has(server.Commands(), "PASS ***"));  // the password never went out

  TRemoteClient accepting(account, Options(true));
  accepting.Connect();
  accepting.PutFile(LocalPhoto("a.jpg", 200000), "a.jpg");
  accepting.Disconnect();
  // 200000 bytes pass through the TLS data channel unchanged.
  EXPECT_EQ(test::ReadFileBytes(server.Root() + "a.jpg"), PhotoBytes(200000));

  // Remembered: no second question.
  TRemoteClient again(account, Options(false));
  again.Connect();
  again.Disconnect();
  // One prompt from the refusing client and one from the accepting client; the third connection
  // added none.
  EXPECT_EQ(questions.size(), 2u);
  const auto commands = server.Commands();
  // TLS on the control connection (AUTH TLS) and protected data connections (PROT P) both appear
  // in the log.
  EXPECT_TRUE(Has(commands, "AUTH TLS"));
  EXPECT_TRUE(Has(commands, "PROT P"));
}

// A stored entry for this host and port holds a different key, so the connection must be refused
// without a prompt even though the callback would accept.
TEST_F(RemoteClientTest, FtpesRefusesACertificateThatChangedAfterItWasAccepted) {
  test::MakeCertificate(server_dir.Path());
  test::FtpServer server(server_dir.Path(), true);
  const std::string server_name = "127.0.0.1:" + std::to_string(server.Port());
  // Accepted earlier: a key that is not this server's.
  const std::string line = server_name + " sha256//" + std::string(43, 'A') + "=\n";
  test::WriteFileBytes(trust.File("trusted-certificates"),
                       std::vector<uint8_t>(line.begin(), line.end()));
  TRemoteClient client({TRemoteProtocol::Ftpes, "127.0.0.1", server.Port(), test::FtpServer::kUser,
                        test::FtpServer::kPassword, "", true},
                       Options(true));
  // The server's own key, as the message should show it next to the stored one.
  std::string seen = ShellWord("openssl x509 -in '" + server_dir.File("cert.pem") +
                                   "' -pubkey -noout | openssl pkey -pubin -outform DER |"
                                   " openssl dgst -sha256 -binary | base64",
                               server_dir.File("seen"));
  while (!seen.empty() && seen.back() == '=') seen.pop_back();
  // The trailing '=' padding is stripped from seen just above, because the message shows
  // fingerprints without it, as the stored one appears as the 43 letters alone.
  try {
    client.Connect();
    FAIL() << "a changed certificate was accepted";
  } catch (const Error& error) {
    const std::string text = error.what();
    // The message starts with the changed-certificate text for host:port, then gives the stored
    // fingerprint after "eerder" and the server's current one after "nu".
    EXPECT_EQ(text.rfind("Het certificaat van " + server_name + " is veranderd", 0), 0u) << text;
    EXPECT_TRUE(HasText(text, "eerder SHA256:" + std::string(43, 'A') + ","));
    EXPECT_TRUE(HasText(text, "nu SHA256:" + seen + ")")) << text;
  }
  // A changed certificate is refused outright; the user is not asked.
  EXPECT_TRUE(questions.empty());
  EXPECT_FALSE(Has(server.Commands(), "PASS ***"));
}

// SFTP: an unknown host key must be refused while the callback says no; once it is accepted,
// folders are created and entered and the file is sent.
TEST_F(RemoteClientTest, SftpAsksForAnUnknownHostKeyAndSendsIntoFolders) {
  test::SftpServer server(server_dir.Path());
  const std::string remote = server_dir.Path() + "/upload";
  fs::create_directories(remote);
  // Login uses the client key from the options, so the password is empty; the passive flag has no
  // part in SFTP.
  const TRemoteAccount account{TRemoteProtocol::Sftp,
                               "127.0.0.1",
                               server.Port(),
                               test::SftpServer::User(),
                               "",
                               remote,
                               false};
  // Like the fixture's Options but with the key the test server accepts.
  auto options = [&](bool accept) {
    TRemoteOptions result = Options(accept);
    result.ssh_private_key = server.ClientKey();
    return result;
  };
  TRemoteClient refusing(account, options(false));
  try {
    refusing.Connect();
    FAIL() << "an unknown host key was accepted";
  } catch (const Error& error) {
    // The refusal message mentions the host key.
    EXPECT_NE(std::string(error.what()).find("hostsleutel"), std::string::npos) << error.what();
  }
  ASSERT_EQ(questions.size(), 1u);

  TRemoteClient client(account, options(true));
  client.Connect();
  // SFTP takes the absolute path of the upload folder.
  client.ChangeFolder(remote);
  client.MakeFolder("groep 1");
  client.ChangeFolder("groep 1");
  client.PutFile(LocalPhoto("a.jpg", 250000), "foto a.jpg");
  // Entering a folder that does not exist fails.
  EXPECT_THROW(client.ChangeFolder("bestaat-niet"), Error);
  // Unlike FTP, where an empty folder name is sent to the server, an empty name for MakeFolder is
  // refused here.
  EXPECT_THROW(client.MakeFolder(""), Error);
  client.Disconnect();
  EXPECT_EQ(test::ReadFileBytes(remote + "/groep 1/foto a.jpg"), PhotoBytes(250000));
  // The refusing client asked once and the accepting client once.
  EXPECT_EQ(questions.size(), 2u);

  // Answers no, so this connect only succeeds if the key stored by the accepting client is found.
  TRemoteClient again(account, options(false));
  again.Connect();
  EXPECT_EQ(questions.size(), 2u);
  // Both prompts showed the same host and fingerprint.
  EXPECT_EQ(questions[0], questions[1]);
  // Stored for this port only, as OpenSSH writes it.
  const auto known = test::FileLines(trust.File("known_hosts"));
  // One line: accepting the key a single time wrote a single entry.
  ASSERT_EQ(known.size(), 1u);
  EXPECT_EQ(known[0].rfind("[127.0.0.1]:" + std::to_string(server.Port()) + " ssh-ed25519 ", 0), 0u)
      << known[0];
}

// Setting the stop flag during an SFTP upload must make PutFile throw and remove what had already
// arrived on the server.
TEST_F(RemoteClientTest, SftpRemovesThePartOfAStoppedTransfer) {
  test::SftpServer server(server_dir.Path());
  const std::string remote = server_dir.Path() + "/upload/";
  fs::create_directories(remote);
  // The client reads this flag through a pointer, so it has to outlive the client.
  std::atomic<bool> stop{false};
  TRemoteOptions options = Options(true);
  options.ssh_private_key = server.ClientKey();
  options.stop = &stop;
  TRemoteClient client(
      {TRemoteProtocol::Sftp, "127.0.0.1", server.Port(), test::SftpServer::User(), "", "", false},
      options);
  client.Connect();
  client.ChangeFolder(remote);
  const std::string photo = LocalPhoto("groot.jpg", 8000000);
  bool stopped_midway = false;
  // 8,000,000 bytes is large enough for progress to be reported before the end of the transfer.
  EXPECT_THROW(client.PutFile(photo, "groot.jpg",
                              [&](uint64_t sent, uint64_t total) {
                                // Stops on the first report that lies strictly between 0 and the
                                // total, and only once.
                                if (sent > 0 && sent < total && !stop) {
                                  stopped_midway = true;
                                  stop = true;
                                }
                              }),
               Error);
  EXPECT_TRUE(stopped_midway);
  // The trailing slash in remote makes this the path of the partial upload.
  EXPECT_FALSE(fs::exists(remote + "groot.jpg"));
}

// A known_hosts entry with another key for this host and port must cause a refusal that names both
// fingerprints, again without a prompt.
TEST_F(RemoteClientTest, SftpRefusesAChangedHostKeyShowingTheStoredAndTheNewFingerprint) {
  test::SftpServer server(server_dir.Path());
  const std::string server_name = "127.0.0.1:" + std::to_string(server.Port());
  // Accepted earlier: another key for this host and port.
  test::RunShell("ssh-keygen -q -t ed25519 -N '' -f '" + local.File("old_key") + "'");
  const auto old_key = test::FileLines(local.File("old_key.pub"));
  ASSERT_EQ(old_key.size(), 1u);
  // The entry uses the "[host]:port" form that OpenSSH uses for a non-default port.
  const std::string line = "[127.0.0.1]:" + std::to_string(server.Port()) + " " + old_key[0] + "\n";
  test::WriteFileBytes(trust.File("known_hosts"), std::vector<uint8_t>(line.begin(), line.end()));
  // The second field of ssh-keygen -l output is the "SHA256:..." fingerprint, which the message is
  // expected to show.
  const auto fingerprint = [&](const std::string& public_key) {
    return ShellWord("ssh-keygen -lf '" + public_key + "' | cut -d' ' -f2",
                     local.File("fingerprint"));
  };
  TRemoteOptions options = Options(true);
  options.ssh_private_key = server.ClientKey();
  TRemoteClient client(
      {TRemoteProtocol::Sftp, "127.0.0.1", server.Port(), test::SftpServer::User(), "", "", false},
      options);
  try {
    client.Connect();
    FAIL() << "a changed host key was accepted";
  } catch (const Error& error) {
    const std::string text = error.what();
    EXPECT_EQ(text.rfind("De hostsleutel van " + server_name + " is veranderd", 0), 0u) << text;
    EXPECT_TRUE(HasText(text, "eerder " + fingerprint(local.File("old_key.pub")) + ",")) << text;
    // host_key.pub in the server folder holds the key the server really offers.
    EXPECT_TRUE(HasText(text, "nu " + fingerprint(server_dir.File("host_key.pub")) + ")")) << text;
  }
  EXPECT_TRUE(questions.empty());
}

}  // namespace
}  // namespace fotoloom
