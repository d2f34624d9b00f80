// SPDX-License-Identifier: MIT
// RestoreEntry.cpp: the JSON form of a recovery entry: {"identity", "pid", "frame"}, "placed"
// when the arranger had placed the window, "window" when its X window is known, and
// "restoring": true while a restore puts it back.
#include "Arvelo/State/RestoreEntry.h"

#include <limits>

namespace arvelo {

using namespace StateCoding;

OrderedJSON RestoreEntry::toJSON() const {
    OrderedJSON object = OrderedJSON::object();
    object["identity"] = identity;
    object["pid"] = pid;
    object["frame"] = encodeRect(frame);
    if (placed) object["placed"] = encodeRect(*placed);
    if (window) object["window"] = *window;
    if (restoring) object["restoring"] = true;
    return object;
}

RestoreEntry RestoreEntry::fromJSON(const nlohmann::json& value) {
    const auto& object = requireObject(value, "restore entry");
    RestoreEntry entry;
    entry.identity = decodeString(requireMember(object, "identity"), "identity");
    entry.pid = static_cast<std::int32_t>(decodeInteger(requireMember(object, "pid"), "pid",
                                                        std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
    entry.frame = decodeRect(requireMember(object, "frame"), "frame");
    if (const auto* placed = optionalMember(object, "placed")) entry.placed = decodeRect(*placed, "placed");
    if (const auto* window = optionalMember(object, "window"))
        entry.window =
            static_cast<std::uint32_t>(decodeInteger(*window, "window", 1, std::numeric_limits<std::uint32_t>::max()));
    if (const auto* restoring = optionalMember(object, "restoring"))
        entry.restoring = decodeBool(*restoring, "restoring");
    return entry;
}

OrderedJSON RestoreEntry::encodeList(const std::vector<RestoreEntry>& entries) {
    OrderedJSON array = OrderedJSON::array();
    for (const auto& entry : entries) array.push_back(entry.toJSON());
    return array;
}

std::vector<RestoreEntry> RestoreEntry::decodeList(const nlohmann::json& value) {
    if (!value.is_array()) throw StateDecodeError("restore entries: expected an array");
    std::vector<RestoreEntry> entries;
    entries.reserve(value.size());
    for (const auto& item : value) entries.push_back(fromJSON(item));
    return entries;
}

}  // namespace arvelo
