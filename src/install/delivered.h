// The installation areas as delivered, for the installer: the bytes that a
// reset writes back and the default key table. The program itself carries
// them once, as its own writable areas (install.h), and never uses these.
#pragma once

#include <cstdint>

#include "install/layout.h"

inline constexpr uint8_t DeliveredAreas[InstallationSize] = {
#include "install/delivered_areas.inc"
};

static_assert(DeliveredAreas[KeyboardAreaStart] == KeyboardLabel.size());
static_assert(DeliveredAreas[ScreenAreaStart] == ScreenLabel.size());
static_assert(DeliveredAreas[MainAreaStart] == MainLabel.size());
