// Arbitrary bytes read as the "view" data scenario: the first line names the block to
// look for, the rest is the data. Pages, slots, names and the picture list keep to their
// limits, and a block that is not found yields nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "modes/view_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = std::min(all.find('\n'), all.size());
  const std::size_t from = std::min(cut + 1, size);
  const ViewRead read = readViewBlock(std::span(data + from, size - from), all.substr(0, cut));
  const ViewBlock& b = read.block;
  if (!b.found) {
    if (!b.pages.empty() || !b.pictureOrder.empty()) __builtin_trap();
    return 0;
  }
  if (b.pages.empty() || b.pages.size() > std::size_t(kMaxViewPages)) __builtin_trap();
  if (b.type < 0 || b.type > 3) __builtin_trap();
  for (const ViewPage& page : b.pages) {
    for (const std::string& p : page.pictures)
      if (p.size() > kViewNameBytes) __builtin_trap();
    for (const ViewSlot& s : page.thumbs) {
      if (s.pictures.size() > kMaxSlotPictures || s.title.size() > kViewTitleBytes ||
          s.scenario.size() > kViewScenarioBytes || s.flag < -1 || s.flag >= 1024)
        __builtin_trap();
      for (const std::string& p : s.pictures)
        if (p.size() > kViewNameBytes) __builtin_trap();
    }
  }
  const auto list = galleryPictureList(b);
  if (list.size() > kMaxGalleryPictures) __builtin_trap();
  for (const std::string& p : list)
    if (pictureSeenIndex(list, p) < 0) __builtin_trap();
  return 0;
}
