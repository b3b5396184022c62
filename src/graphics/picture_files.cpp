/*
 * Loads interface and script pictures from the archives by name, and reads whole-screen BMP files
 * from disk. A bitmap of any other size is brought to the screen size with a nearest-pixel
 * stretch.
 */
#include "graphics/picture_files.h"

#include "archive/archives.h"
#include "archive/bmp_picture.h"
#include "archive/load_picture.h"
#include "base/file_io.h"
#include "graphics/surfaces.h"

namespace torvan {

namespace {

// Far beyond any screen picture; a larger file is not read into memory at all.
constexpr std::uint64_t kMaxBitmapFile = 256ull << 20;

}  // namespace

bool loadNamedPicture(Archives& archives, std::string_view name, Surface& target) {
  return LoadPicture(archives, name, target);
}

bool loadScriptPicture(Archives& archives, std::string_view name, Surface& target,
                       const PictureLimit& limit) {
  if (LoadPicture(archives, name, target, limit)) return true;
  // The missing-name warning is given only when no archive holds the name at all, not when an
  // entry that is there fails to load.
  if (!hasPicture(archives, name))
    archives.warnMissing("picture", name, "the picture archives (qz_gjp.tvn, qz_gra*.tvn)");
  return false;
}

void stretchSurface(const Surface& src, Surface& dst) {
  if (src.empty() || dst.empty()) return;
  for (int y = 0; y < dst.height; ++y) {
    // The source row is y * src.height / dst.height, worked in 64 bits so the product cannot
    // overflow int; a 300-row source stretched to 600 rows maps y 599 to row 599 * 300 / 600 =
    // 299.
    const std::uint8_t* from = src.row(int(std::int64_t(y) * src.height / dst.height));
    std::uint8_t* to = dst.row(y);
    for (int x = 0; x < dst.width; ++x, to += 3) {
      // Columns are scaled the same way, then times 3 for the three bytes of a pixel.
      const std::uint8_t* p = from + std::int64_t(x) * src.width / dst.width * 3;
      to[0] = p[0];
      to[1] = p[1];
      to[2] = p[2];
    }
  }
}

Status loadScreenBitmap(const std::string& path, Surface& target) {
  Result<Bytes> data = readFile(path, kMaxBitmapFile);
  if (!data) return data.error();
  Surface picture;
  if (Status s = decodeBmpPicture(*data, picture, path); !s) return s;
  // A picture already of screen size is moved into target without going through the stretch.
  if (picture.width == Surfaces::kWidth && picture.height == Surfaces::kHeight) {
    target = std::move(picture);
    return success();
  }
  Surface screen;
  screen.resize(Surfaces::kWidth, Surfaces::kHeight);
  stretchSurface(picture, screen);
  target = std::move(screen);
  return success();
}

}  // namespace torvan
