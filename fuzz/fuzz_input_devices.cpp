// The kernel's list of input devices, read to tell whether SDL needs loading for a pad.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gamepad/pad_devices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  torvan::deviceListHasAPad(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
