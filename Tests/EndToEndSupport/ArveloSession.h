// SPDX-License-Identifier: MIT
// ArveloSession.h: one end-to-end test's world on the X desktop it runs on: a private arvelo
// home, the programs the test started (stopped when the session ends, before the home goes),
// and the probe that reads back what the X server shows.
#pragma once

#include "ArveloHome.h"
#include "ChildProcess.h"
#include "XProbe.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

class ArveloSession {
public:
    explicit ArveloSession(const std::string& name) : home(name) {}

    // Starts a program that runs until the test ends (or it ends itself).
    ChildProcess& start(const std::string& program, const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment = {}, const std::string& logFile = {});
    // Starts the arvelo named by $ARVELO with this home's environment (and `extraEnvironment`),
    // its output in the home's file `log`. The probe's waits take its sync answers from then on.
    ChildProcess& runArvelo(const std::vector<std::string>& arguments = {}, const std::string& log = "arvelo.log",
                            const std::map<std::string, std::string>& extraEnvironment = {});
    std::size_t programCount() const { return programs_.size(); }
    // The arvelo started last (by runArvelo or arrangedFixture); null before the first.
    ChildProcess* arvelo() const { return arvelo_; }

    // Starts arvelo (runArvelo with `arguments`) once the `count` windows of the `classes` show,
    // and answers them once arvelo has tiled them (none where it was, no two overlapping) and
    // answered a sync request; the last frames read when that does not come within `seconds`
    // per wait. `original` gets the frames they had before arvelo started. `extraEnvironment`
    // is added to arvelo's environment.
    Frames arrange(const std::vector<std::string>& classes, std::size_t count, double seconds,
                   const std::vector<std::string>& arguments = {}, Frames* original = nullptr,
                   const std::map<std::string, std::string>& extraEnvironment = {});
    // Starts the fixture application at `fixturePath` and then arvelo in fixture mode, and answers
    // the fixture's three windows once arvelo has tiled them and answered a sync request (fewer frames
    // when that does not happen within `seconds` per wait); `original` gets the frames the
    // fixture's windows had before arvelo started.
    Frames arrangedFixture(const std::string& fixturePath, double seconds, Frames* original = nullptr,
                           const std::map<std::string, std::string>& extraEnvironment = {});

    // The frames, one a line, and arvelo's log: what a failed check shows.
    std::string describe(const Frames& frames) const;

    ArveloHome home;
    XProbe probe;

private:
    std::vector<std::unique_ptr<ChildProcess>> programs_;
    ChildProcess* arvelo_ = nullptr;
};

}  // namespace e2e
