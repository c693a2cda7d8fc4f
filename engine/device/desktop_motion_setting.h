#pragma once
// The desktop's animation switch as a reduced-motion answer: GSettings
// org.gnome.desktop.interface enable-animations, read through GIO.

#include <optional>

namespace engine {

// True when the desktop has animations off, false when on; nothing when the
// schema or its key is missing, the key is not a boolean, or GIO is absent
// from the build. Never aborts: the schema is looked up before GSettings
// opens it, as opening a missing one ends the process.
std::optional<bool> ReadDesktopReducesMotion();

}  // namespace engine
