// SPDX-License-Identifier: MIT
// RestoreEntry.h: one remembered original window frame of the recovery file "restore.json":
// the window's identity (application identity, "|", title), its process id when written,
// the frame it had before it was first arranged (top-left screen space), where the arranger
// last left it when it had placed it, the X window it names, and whether a restore had begun
// to put it back (the last three absent in files of earlier versions).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Arvelo/State/StateCoding.h"

namespace arvelo {

struct RestoreEntry {
    std::string identity;
    std::int32_t pid = 0;
    Rect frame;
    std::optional<Rect> placed;
    // The window's number on the X server: the next start asks the server whether it still
    // exists before the entry may be forgotten.
    std::optional<std::uint32_t> window;
    // A restore (a quit, "Free All Windows", a recovery) had begun to send the window back when
    // the file was written: wherever it stands, it stands at a frame the program wrote (a stage
    // of the restore, or not yet moved), never where the user moved it.
    bool restoring = false;

    friend bool operator==(const RestoreEntry&, const RestoreEntry&) = default;

    OrderedJSON toJSON() const;
    // Throws StateDecodeError when a member is missing or of the wrong type.
    static RestoreEntry fromJSON(const nlohmann::json& value);

    static OrderedJSON encodeList(const std::vector<RestoreEntry>& entries);
    // One bad entry fails the whole list.
    static std::vector<RestoreEntry> decodeList(const nlohmann::json& value);
};

}  // namespace arvelo
