#include "materials/builtinIcons.h"

#include <cstddef>

#include "core/bmpFile.h"

namespace vg {

extern const unsigned char kBuiltinIconFiles[];
extern const std::size_t kBuiltinIconFilesSize;

namespace {

constexpr std::size_t kIconFileSize = 3128;

// The index-th compiled-in file, read as the BMP reader reads (rows in file order) and turned
// upright.
std::unique_ptr<TMTC> decodeBuiltinIcon(std::size_t index) {
  if ((index + 1) * kIconFileSize > kBuiltinIconFilesSize) return nullptr;
  auto img = std::make_unique<TMTC>();
  if (!loadBitmap(*img, kBuiltinIconFiles + index * kIconFileSize, kIconFileSize, nullptr))
    return nullptr;
  img->flipTB();
  return img;
}

}  // namespace

TBuiltinIconStore::TBuiltinIconStore() {
  // Stored: the single picture, then pen-method icons 0, 1, 2, 3, 5, 6, 7, 8.
  FSingle = decodeBuiltinIcon(0);
  constexpr Integer kStored[] = {0, 1, 2, 3, 5, 6, 7, 8};
  for (std::size_t i = 0; i < std::size(kStored); ++i) FPens[kStored[i]] = decodeBuiltinIcon(i + 1);
}

TBuiltinIconStore::~TBuiltinIconStore() = default;

const TMTC* TBuiltinIconStore::penIcon(Integer index) const {
  if (index < 0 || index > 8) return nullptr;
  return FPens[index == 4 ? 2 : index].get();
}

const TMTC* TBuiltinIconStore::icon(Integer index) const {
  return index == 0 ? FSingle.get() : nullptr;
}

const TBuiltinIconStore& builtinIconStore() {
  static const TBuiltinIconStore store;
  return store;
}

}  // namespace vg
