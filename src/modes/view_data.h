// The gallery screens as the data scenario "view" defines them, and the numbering of
// the picture-seen flags that its block "VIEW_1" gives.
//
// "view": Shift-JIS lines, each ended by a 0 byte; single-byte letters are upper-cased,
// empty lines and lines "{" are skipped everywhere. A block is:
//   :NAME                      the block's label
//   KEY:VALUE ...              the header, up to a line starting with "}":
//     TYPE:n                   0 picture gallery, 1 scene gallery, 2 and 3 music rooms
//     GRA:p1,p2,p3             the pages' pictures: as shown, highlighted, all unlocked
//     PLATE:name               the cover of slots with nothing unlocked (image | mask)
//     SET:n                    the number of pages
//     THM_SIZE:w,h             the size of every thumbnail slot
//     NEXT:, PREV:, EXIT:x0,y0,x1,y1   buttons (x0 <= x < x1, y0 <= y < y1)
//     k:x,y                    the corner of slot k (1..40); a slot not given is at 0, 0
//   then one block per page, each up to a line starting with "}" or 41 lines:
//     GRA:p1,p2,p3             this page's own pictures
//     k:VALUE                  slot k: TYPE 0 up to 50 picture names; TYPE 1 the EVR
//                              flag, the scenario to replay and the title; TYPE 2 a
//                              description; TYPE 3 nothing (every slot is a song)
// A line starting with ":" (the next block's label) ends the block wherever it stands.
// Limits: kMaxViewPages pages, names and titles cut to their fields.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvan {

inline constexpr int kViewSlots = 40;
inline constexpr int kMaxViewPages = 100;
inline constexpr std::size_t kMaxSlotPictures = 50;
inline constexpr std::size_t kViewNameBytes = 32;   // picture names
inline constexpr std::size_t kViewTitleBytes = 64;  // scene titles, descriptions
inline constexpr std::size_t kViewScenarioBytes = 29;
// The picture-seen flags hold 2000 pictures.
inline constexpr std::size_t kMaxGalleryPictures = 2000;

enum ViewType : int { kPictureGallery = 0, kSceneGallery = 1, kMusicRoom = 2, kSongList = 3 };

struct ViewRect {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct ViewSlot {
  bool listed = false;
  std::vector<std::string> pictures;  // TYPE 0
  // TYPE 0: the number of its first picture, the others following it. A block numbers
  // its pictures by one count over the slot lines of all its pages; the number is the
  // picture-seen flag the slot reads, whatever the picture is called.
  int firstNumber = 0;
  int flag = -1;         // TYPE 1: the EVR flag that unlocks it
  std::string scenario;  // TYPE 1
  std::string title;     // TYPE 1 title, TYPE 2 description
};

struct ViewPage {
  std::array<std::string, 3> pictures;      // the header's unless the page gives its own
  std::array<ViewSlot, kViewSlots> thumbs;  // slot k is thumbs[k - 1]
};

struct ViewBlock {
  bool found = false;
  int type = kPictureGallery;
  std::string plate;
  int thumbWidth = 0, thumbHeight = 0;
  ViewRect next, prev, exit;
  std::array<int, kViewSlots> slotX{}, slotY{};
  std::vector<ViewPage> pages;  // "SET" of them, at least one
  // Every picture name of every slot line of the page blocks, in the order written
  // (whatever the TYPE says the fields mean): the numbering of the picture-seen flags
  // when this is "VIEW_1".
  std::vector<std::string> pictureOrder;
};

struct ViewRead {
  ViewBlock block;
  std::vector<std::string> faults;  // "line N: ..." (N counts every line from 1), UTF-8
};

// Reads the block `name` (compared upper-cased). Without it, block.found is false.
ViewRead readViewBlock(std::span<const std::uint8_t> data, std::string_view name);

// The global picture list: the block's pictures in order, at most kMaxGalleryPictures.
std::vector<std::string> galleryPictureList(const ViewBlock& block);
// The picture-seen flag of a picture (upper-cased compare): its first place in the
// list, or -1.
int pictureSeenIndex(const std::vector<std::string>& list, std::string_view name);
// Every place of a picture in the list: a picture listed twice has a flag at each.
std::vector<int> picturePlaces(const std::vector<std::string>& list, std::string_view name);

}  // namespace torvan
