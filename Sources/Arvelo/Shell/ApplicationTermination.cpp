// SPDX-License-Identifier: MIT
// ApplicationTermination.cpp: the quit path. The first quit while windows are arranged (or
// still remember their original frames) is refused: the windows go back, and the quit is
// issued again 1.5 s later, when it goes through. A session that ends is never held up, and
// every quit is bounded (the host's QuitDeadline), which hears how far the quit got.

#include "Arvelo/Shell/Application.h"

#include "Arvelo/Commands/ArrangerHotKeys.h"
#include "Arvelo/Commands/ShellHost.h"
#include "Platform/TestHold.h"
#include "TenvikKit/Controller/TenvikController.h"

namespace arvelo {

bool Application::hasWindowsToRestore() const { return arranger() && arranger()->hasWindowsToRestore(); }

void Application::requestTerminate() {
    if (terminated_) return;
    if (onQuitRequested) onQuitRequested();
    if (shouldTerminate() == TerminateReply::cancel) return;
    willTerminate();
    terminated_ = true;
    if (onTerminate) onTerminate();
}

void Application::requestTerminate(int exitStatus) {
    exitStatus_ = exitStatus;
    requestTerminate();
}

namespace {

std::string windowsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " window" : " windows"); }

}  // namespace

void Application::noteQuitProgress(const std::string& undone) {
    if (onQuitProgress) onQuitProgress(undone);
}

void Application::restoreForQuit() {
    noteQuitProgress("the windows were not yet all shown and sent back to their original frames");
    platform::holdForTest(services_.environment, "quit-restore", services_.logger("shell"));
    arranger()->restoreForQuit();
    // Every window was shown and sent its frame; only the confirmation is left.
    const std::size_t away = arranger()->windowsNotYetBack();
    noteQuitProgress(away == 0 ? std::string("only the teardown was left (every window back)")
                               : "every window was shown and sent back; " + windowsText(away) +
                                     " not yet confirmed back at the original frames");
}

void Application::retryTerminateLater() {
    timers_.push_back(services_.dispatch->scheduleTimer(kTerminateRetryDelay, false, platform::RunLoopMode::common,
                                                        [this] { retryTerminate(); }));
}

void Application::retryTerminate() {
    // A quit right after the start: the windows an earlier run left out of place are known
    // only once the first look at the desktop finds them, and go back then. The quit's bound
    // still holds, and a quit asked again by the user goes through at once.
    // Minimises the window manager has not applied yet would hide windows the quit has shown:
    // the quit waits for them too (a few at most, see WindowAccess::kMinimizeBatch), and the
    // windows they hid are shown again.
    if (!terminated_ && arranger() && (arranger()->lookingForEarlierWindows() || arranger()->minimizesOutstanding())) {
        retryTerminateLater();
        return;
    }
    requestTerminate();
}

Application::TerminateReply Application::shouldTerminate() {
    if (waitingForRestoration_) return TerminateReply::now;
    if (!arranger() || !hasWindowsToRestore()) {
        noteQuitProgress("only the teardown was left (no window to put back)");
        return TerminateReply::now;
    }

    waitingForRestoration_ = true;
    restoreForQuit();
    retryTerminateLater();
    return TerminateReply::cancel;
}

void Application::willTerminate() {
    if (willTerminateRan_) return;
    willTerminateRan_ = true;
    // The kit first: its gesture monitor, hot keys, focus lock and pins.
    if (tenvik_) tenvik_->stop();
    // The arranger's input controllers stop; windows still out of place go back.
    if (arranger()) {
        arranger()->shutDown();
        const std::size_t away = arranger()->windowsNotYetBack();
        noteQuitProgress(away == 0 ? std::string("only the teardown was left (every window back)")
                                   : "only the teardown was left; " + windowsText(away) + " not confirmed back " +
                                         (away == 1 ? "keeps its entry" : "keep their entries") + " in restore.json");
    }
    // Last the arranger's hot keys: every key, then the window-map key, then the handler.
    if (shortcuts_) shortcuts_->uninstall();
}

void Application::sessionWillEnd() {
    // No deferral: the session would end before a retry. Restoring now is all the time we get.
    waitingForRestoration_ = true;
    if (hasWindowsToRestore()) restoreForQuit();
}

}  // namespace arvelo
