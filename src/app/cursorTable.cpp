/*
 * Maps screen cursor ids to Qt cursors. A constant table gives each built-in id its name and
 * stand-by shape, and two maps hold what is registered at run time: one for shapes, one for
 * cursors made from images. The load functions copy table rows into the shape map, setScreenCursor
 * puts an image in place of an id's shape, and screenCursor looks among the images before the
 * shapes. The maps have no lock, so calls must not overlap between threads.
 */
#include "app/cursorTable.h"

#include <QImage>
#include <QPixmap>

#include <cstring>
#include <map>

#include "platform/cursorFile.h"

namespace vg::app {
namespace {

// clang-format off
constexpr SCursorRow kCursors[] = {
  {5,  "CR_SELECT",            Qt::CrossCursor},      {6,  "CR_SELECTPLUS",        Qt::CrossCursor},
  {7,  "CR_SELECTMINUS",       Qt::CrossCursor},      {8,  "CR_SELECTAND",         Qt::CrossCursor},
  {kCursorDrag, "CR_DRAG",     Qt::DragMoveCursor},   {10, "CR_COPY",              Qt::DragCopyCursor},
  {11, "CR_DELETE",            Qt::ForbiddenCursor},  {12, "CR_PENCIL",            Qt::CrossCursor},
  {13, "CR_ERASER",            Qt::CrossCursor},      {14, "CR_BRUSH",             Qt::CrossCursor},
  {15, "CR_AIRBRUSH",          Qt::CrossCursor},      {16, "CR_BLUR",              Qt::CrossCursor},
  {17, "CR_FINGERTIP",         Qt::CrossCursor},      {18, "CR_SPREAD",            Qt::CrossCursor},
  {19, "CR_BURN",              Qt::CrossCursor},      {20, "CR_DODGE",             Qt::CrossCursor},
  {21, "CR_BUCKET",            Qt::PointingHandCursor}, {22, "CR_MAGICWAND",       Qt::PointingHandCursor},
  {23, "CR_MAGICWANDPLUS",     Qt::PointingHandCursor}, {24, "CR_MAGICWANDMINUS",  Qt::PointingHandCursor},
  {25, "CR_MAGICWANDAND",      Qt::PointingHandCursor}, {26, "CR_MOVE",            Qt::SizeAllCursor},
  {27, "CR_TEXT",              Qt::IBeamCursor},      {28, "CR_SPUIT",             Qt::CrossCursor},
  {29, "CR_SPUITPLUS",         Qt::CrossCursor},      {30, "CR_SPUITMINUS",        Qt::CrossCursor},
  {31, "CR_GRABBER",           Qt::OpenHandCursor},   {32, "CR_ZOOMIN",            Qt::CrossCursor},
  {33, "CR_ZOOMOUT",           Qt::CrossCursor},      {34, "CR_DETAIL",            Qt::CrossCursor},
  {35, "CR_DETAILPLUS",        Qt::CrossCursor},      {36, "CR_DETAILMINUS",       Qt::CrossCursor},
  {37, "CR_DETAILAND",         Qt::CrossCursor},      {39, "CR_TRANSFORMRECT",     Qt::SizeAllCursor},
  {40, "CR_TRANSFORMSCALE0",   Qt::SizeHorCursor},    {41, "CR_TRANSFORMSCALE45",  Qt::SizeBDiagCursor},
  {42, "CR_TRANSFORMSCALE90",  Qt::SizeVerCursor},    {43, "CR_TRANSFORMSCALE135", Qt::SizeFDiagCursor},
  {44, "CR_TRANSFORMROT0",     Qt::ClosedHandCursor}, {45, "CR_TRANSFORMROT45",    Qt::ClosedHandCursor},
  {46, "CR_TRANSFORMROT90",    Qt::ClosedHandCursor}, {47, "CR_TRANSFORMROT135",   Qt::ClosedHandCursor},
  {48, "CR_TRANSFORMROT180",   Qt::ClosedHandCursor}, {49, "CR_TRANSFORMROT225",   Qt::ClosedHandCursor},
  {50, "CR_TRANSFORMROT270",   Qt::ClosedHandCursor}, {51, "CR_TRANSFORMROT315",   Qt::ClosedHandCursor},
  {52, "CR_TRANSFORMANCHOR",   Qt::CrossCursor},      {53, "CR_TRANSFORMCTRL",     Qt::PointingHandCursor},
  {55, "CR_MOVESELECTAREA",    Qt::SizeAllCursor},    {56, "CR_NO",                Qt::ForbiddenCursor},
  {kCursorDragCopy, "CAT_DRAG_COPY", Qt::DragCopyCursor},
};
// clang-format on
constexpr std::size_t kToolCursors = 50;
// The drag-copy row must stay last: loadCursors takes the rows below index kToolCursors and
// loadDragCopyCursor takes the one at that index. A new tool cursor goes before it, and
// kToolCursors grows by one.
static_assert(std::size(kCursors) == kToolCursors + 1);

// The map is a function-local static, built on first use, so registering works whatever the order
// in which other static objects are initialised.
std::map<Integer, Qt::CursorShape>& registered() {
  static std::map<Integer, Qt::CursorShape> m;
  return m;
}

// Cursors registered from images (the user's cursor file).
std::map<Integer, QCursor>& imageCursors() {
  static std::map<Integer, QCursor> m;
  return m;
}

}  // namespace

void setScreenCursor(Integer id, const platform::SCursorImage* image) {
  // The id is dropped from both maps first, so that an earlier image cannot hide the arrow set
  // below and an old shape does not linger behind a new image.
  registered().erase(id);
  imageCursors().erase(id);
  if (image == nullptr || image->pixels.empty()) {
    registered()[id] = Qt::ArrowCursor;
    return;
  }
  QImage picture(image->width, image->height, QImage::Format_ARGB32);
  for (Integer y = 0; y < image->height; ++y) {
    // Each destination row is fetched through scanLine because QImage decides its own row stride,
    // while the source is packed without gaps: at width 32, the pixel at x 3, y 2 is element 67.
    // The source must hold at least width times height pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    for (Integer x = 0; x < image->width; ++x)
      row[x] = image->pixels[std::size_t(y) * std::size_t(image->width) + std::size_t(x)];
  }
  // QPixmap needs the QGuiApplication to exist, so images can be registered only after it has been
  // created.
  imageCursors()[id] = QCursor(QPixmap::fromImage(picture), image->hotX, image->hotY);
}

// The count covers the drag-copy row too, so it is one more than loadCursors registers. The rows
// are static and stay valid for the whole run.
const SCursorRow* cursorRows(std::size_t* count) {
  *count = std::size(kCursors);
  return kCursors;
}

// Writes only the shape map. An image already set for an id therefore stays in force after this
// call.
void loadCursors() {
  for (std::size_t i = 0; i < kToolCursors; ++i) registered()[kCursors[i].id] = kCursors[i].shape;
}

void loadDragCopyCursor() {
  const SCursorRow& r = kCursors[kToolCursors];
  registered()[r.id] = r.shape;
}

// Ids may have gaps: 38 has no table row, so it gives the arrow unless setScreenCursor registered
// an image for it.
QCursor screenCursor(Integer id) {
  if (const auto image = imageCursors().find(id); image != imageCursors().end())
    return image->second;
  const auto it = registered().find(id);
  return QCursor(it != registered().end() ? it->second : Qt::ArrowCursor);
}

// The comparison is exact in case, so "cr_drag" does not find "CR_DRAG". The name must not be
// null, as strcmp reads it directly.
const SCursorRow* findCursor(const char* name) {
  for (const SCursorRow& r : kCursors) {
    if (std::strcmp(r.name, name) == 0) return &r;
  }
  return nullptr;
}

}  // namespace vg::app
