#pragma once

#include <QString>

#include <chrono>

// What the program relies on that the engine does without documenting it. Each is a guess about
// the engine's behaviour, so each names the engine versions it was checked on and the test that
// fails when a newer engine behaves otherwise. Checked on Qt WebEngine 6.4.2 (Debian 12), 6.8.2
// (Debian 13), 6.10.2 (Debian 13 with trixie-backports) and 6.11.2 (Debian testing).
namespace EngineQuirks {

// A page that wants to be asked before it is left (beforeunload) is asked about through the
// page's confirm() handler, with the engine's own text in place of a page's: only that text tells
// the two apart. Checked: 6.4.2, 6.8.2, 6.10.2, 6.11.2 (tst_dialogs: aPageOutOfSightCannotLeaveUnasked,
// leavingAPageAsksClosingDoesNot).
bool isLeavePageQuestion(const QString &confirmText);

// A download that fails keeps what it fetched beside the target, under the target's name with
// ".download", for resuming; a cancelled one does not. Checked: 6.4.2, 6.8.2, 6.10.2, 6.11.2
// (tst_downloads: downloads, "dropped mid-body" and "disk fills").
QString interruptedDownloadFile(const QString &target);

// The engine writes the cookies that changed since its last write (every 30 s) only as the
// profile goes, from a network thread of its own, after the profile object is gone, and drops the
// write if the process ends first; its closing the cookie database is the one sign the write is
// done. Waits for that, at most limit; returns whether it came. Checked: 6.4.2, 6.8.2, 6.10.2,
// 6.11.2 (e2e_profile: test_cookies_set_just_before_a_close_survive_a_slow_engine).
bool waitUntilCookiesWritten(const QString &persistentStoragePath, std::chrono::milliseconds limit);

} // namespace EngineQuirks
