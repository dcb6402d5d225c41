/*
 * Runs a photo upload for a view. Run calls Upload, which checks every name, connects a
 * TRemoteClient, enters the start folder or a new group folder, and sends each photo. CallScripts
 * then requests the per-photo script address for each photo, and the finish page is shown last.
 * The gate's cancel flag and the abandon flag go to the client so that a transfer can be broken
 * off, and Stopping combines them for the script calls and pauses. A failed connect ends as
 * ConnectFailed, other thrown errors as Failed, and a cancelled gate as Stopped.
 */
#include "core/publish/UploadRun.h"

#include <chrono>
#include <thread>

#include "core/net/TextEncoding.h"
#include "core/publish/RemoteClient.h"
#include "core/publish/ScriptPattern.h"
#include "core/publish/ScriptRequest.h"

namespace fotoloom {

const char* const kUploadConnectFailedQuestion =
    "Kan geen verbinding maken met de host. Wilt u nu de FTP gegevens controleren?";
const char* const kUploadCompleted = "Het uploaden van de bestanden is voltooid!";
const char* const kUploadStopped = "Het uploaden van de bestanden is afgebroken!";
const char* const kAllPhotosRegistered = "Alle foto's zijn opgeslagen in de database";

namespace {

// Each per-photo script call takes this long in all: the call gets it as its limit, and Pause
// waits out whatever time the call left.
constexpr int kScriptWaitMs = 2000;

bool Blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

TUploadRun::TUploadRun(IUploadView& view, TRunGate& gate, const std::atomic<bool>* abandon)
    : m_view(view), m_gate(gate), m_abandon(abandon) {}

bool TUploadRun::Stopping() const {
  return m_gate.Cancelled() || (m_abandon != nullptr && m_abandon->load());
}

TUploadEnd TUploadRun::Run(const std::vector<TListEntry>& photos, const TUploadSettings& settings) {
  try {
    // False means the connection or login failed and the view has already asked about the
    // settings.
    if (!Upload(photos, settings)) return TUploadEnd::ConnectFailed;
    if (!Blank(settings.script_line)) CallScripts(photos, settings);
    // With a group, its fields fill the pattern in the order code, description, location, date,
    // then "1" or "0" for add_to_group; e.g. '%s?g=%4:s' yields the code and then the flag.
    if (!Blank(settings.script) && !m_gate.Cancelled()) {
      const TUploadGroup* group = settings.group;
      m_view.ShowFinishPage(
          group == nullptr ? settings.script
                           : ExpandScriptPattern(
                                 settings.script,
                                 {PercentEncoded(group->code), PercentEncoded(group->description),
                                  PercentEncoded(group->location), PercentEncoded(group->date_text),
                                  group->add_to_group ? "1" : "0"}));
    }
  } catch (const Error& error) {
    m_view.ShowError(error.what());
    return TUploadEnd::Failed;
  }
  // Also reached after a cancel during the upload, because Upload swallows the error in that case.
  const bool stopped = m_gate.Cancelled();
  m_view.ShowInformation(stopped ? kUploadStopped : kUploadCompleted);
  m_view.ClearStatus();
  return stopped ? TUploadEnd::Stopped : TUploadEnd::Completed;
}

bool TUploadRun::Upload(const std::vector<TListEntry>& photos, const TUploadSettings& settings) {
  // Every name the server gets is checked before anything is sent.
  RefuseControlCharacters(settings.account.start_folder, "De startmap");
  if (settings.group != nullptr) RefuseControlCharacters(settings.group->code, "De groepscode");
  for (const TListEntry& photo : photos)
    RefuseControlCharacters(photo.caption, "De bestandsnaam \"" + photo.caption + "\"");
  TRemoteOptions options;
  options.trust_folder = settings.trust_folder;
  options.cancel = m_abandon;
  // The client ignores stop while it removes a partial file but obeys cancel, so a user's stop
  // still lets that cleanup run, while abandon breaks it off.
  options.stop = &m_gate.CancelFlag();
  options.trust = [this](const TUnknownServer& server) {
    return m_view.AcceptUnknownServer(server);
  };
  TRemoteClient client(settings.account, options);
  try {
    client.Connect();
  } catch (const Error& error) {
    // Returning true keeps a cancel from being taken for a connect failure, so Run reports it as
    // stopped.
    if (m_gate.Cancelled()) return true;  // stopped while connecting
    m_view.ConnectFailed(error.what());
    return false;
  }
  m_view.StatusLine("Connect to host: " + settings.host_text);
  try {
    client.ChangeFolder(settings.account.start_folder);
    // A new group is sent into a folder named after its code inside the start folder, while adding
    // to an existing group sends into the start folder itself.
    if (settings.group != nullptr && !settings.group->add_to_group) {
      client.MakeFolder(settings.group->code);
      client.ChangeFolder(settings.group->code);
    }
    m_view.StatusLine("Host change dir: " + settings.account.start_folder);
    for (const TListEntry& photo : photos) {
      // A false WaitToStart ends the loop, and the connection is still closed below.
      if (!m_gate.WaitToStart()) break;
      const std::string file = photo.File();
      client.PutFile(file, photo.caption,
                     [this](uint64_t sent, uint64_t total) { m_view.BytesProgress(sent, total); });
      m_view.StepProgress();
      m_view.StatusLine("Upload image: " + file);
    }
  } catch (const Error&) {
    // Broken off by the user's stop: the run ends as stopped, not as failed.
    if (!m_gate.Cancelled()) throw;
  }
  client.Disconnect();
  m_view.StatusLine("Disconnect host " + settings.host_text);
  return true;
}

void TUploadRun::CallScripts(const std::vector<TListEntry>& photos,
                             const TUploadSettings& settings) {
  for (const TListEntry& photo : photos) {
    if (!m_gate.WaitToStart()) return;
    // Each value is encoded on its own: "&", "#", "+" or "%" in a name must not change what
    // the address means.
    const std::string url =
        ExpandScriptPattern(settings.script_line, {PercentEncoded(photo.caption)});
    const auto issued = std::chrono::steady_clock::now();
    CallScript(url, std::chrono::milliseconds(kScriptWaitMs), [this] { return Stopping(); });
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - issued);
    // Pads each call to kScriptWaitMs: a call that took 600 ms is followed by a 1400 ms pause, and
    // a negative remainder makes Pause return at once.
    Pause(kScriptWaitMs - static_cast<int>(spent.count()));
    m_view.LogLine("Foto in database plaatsen: " + url);
  }
  // The closing log line is left out after a cancel.
  if (!m_gate.Cancelled()) m_view.LogLine(kAllPhotosRegistered);
}

void TUploadRun::Pause(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // The 20 ms steps let a stop or abandon end the wait within about that time.
  while (!Stopping() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace fotoloom
