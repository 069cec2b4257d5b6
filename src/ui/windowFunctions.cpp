/*
 * Turns arrow keys into pixel steps, fits windows to the screen, moves private byte formats and
 * pictures through the Qt clipboard, and copies clipped picture blocks into a surface. A private
 * format is a number indexing a list of registered names, so a name must be registered before its
 * format is used. Writers go through ownData, which keeps adding to the mime object placed last
 * while it is still on the clipboard. Announced formats hold no bytes until a read makes
 * retrieveData ask the shared renderer.
 */
#include "ui/windowFunctions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/memoryGraphic.h"

namespace vg::ui {

bool arrowKeyToOffset(Word key, TPoint* offset) {
  TPoint d;
  switch (key) {
    case 0x25:
      d = {-1, 0};
      break;
    case 0x26:
      d = {0, -1};
      break;
    case 0x27:
      d = {1, 0};
      break;
    case 0x28:
      d = {0, 1};
      break;
    default:
      return false;
  }
  if (offset != nullptr) *offset = d;
  return true;
}

bool fitWindowToScreen(const IFormPlacement& wnd, TPoint& topLeft) {
  return vg::fitWindowToScreen(wnd.virtualScreenRect(), wnd.windowRect(), topLeft);
}

namespace {

constexpr Cardinal kFirstFormat = 0xC000;  // where registered formats start

std::vector<QString>& formatNames() {
  static std::vector<QString> names;
  return names;
}

ClipboardRenderer& renderer() {
  static ClipboardRenderer r;
  return r;
}

// Clipboard contents whose announced formats are rendered when first read.
class DelayedMimeData : public QMimeData {
 public:
  void announce(const QString& mime, Cardinal format) { m_pending.push_back({mime, format}); }
  QStringList formats() const override {
    QStringList list = QMimeData::formats();
    for (const auto& p : m_pending) {
      // A format announced twice, or already rendered and stored, is listed once.
      if (!list.contains(p.mime)) list << p.mime;
    }
    return list;
  }
  bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

 protected:
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    for (const auto& p : m_pending) {
      // The base class's formats() is asked because the override also lists pending formats, which
      // would make each one look stored already. Without a renderer the format stays listed but
      // yields no bytes.
      if (p.mime == mime && !QMimeData::formats().contains(mime) && renderer()) {
        // Qt reads through a const method, so the cast is needed to store the result. Later reads
        // find the stored bytes and do not call the renderer again.
        const_cast<DelayedMimeData*>(this)->setData(mime, renderer()(p.format));
      }
    }
    return QMimeData::retrieveData(mime, type);
  }

 private:
  struct Pending {
    QString mime;
    Cardinal format;
  };
  std::vector<Pending> m_pending;
};

QClipboard* clipboard() {
  // Without an application object there is no clipboard to ask for; callers treat null as an
  // ordinary failure.
  return QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard() : nullptr;
}

// The contents this program put on the clipboard last (the clipboard frees them when they are
// replaced). Some platforms cannot tell who owns the clipboard; the pointer can.
QPointer<DelayedMimeData>& lastOwnData() {
  static QPointer<DelayedMimeData> data;
  return data;
}

bool ownsClipboard(QClipboard* cb) {
  return cb->ownsClipboard() ||
         (lastOwnData() != nullptr && cb->mimeData() == lastOwnData().data());
}

// The clipboard's current contents as our own, so that formats can be added beside them.
DelayedMimeData* ownData(QClipboard* cb) {
  // Both tests are needed: the QPointer turns null once Qt has deleted our object, and a live
  // object may no longer be what the clipboard holds.
  if (ownsClipboard(cb) && lastOwnData() != nullptr) return lastOwnData();
  auto* data = new DelayedMimeData;
  // The clipboard takes ownership of the object, so nothing here deletes it. Whatever was on the
  // clipboard before is replaced.
  cb->setMimeData(data);
  lastOwnData() = data;
  return data;
}

}  // namespace

Cardinal RegisterClipboardFormat(const QString& name) {
  auto& names = formatNames();
  const auto it = std::find(names.begin(), names.end(), name);
  // The number is the name's position in the list: the first name gets 0xC000, the second 0xC001.
  // Names are not removed, so a number stays valid while the program runs, and registering a name
  // again returns the same number.
  if (it != names.end()) return kFirstFormat + Cardinal(it - names.begin());
  names.push_back(name);
  return kFirstFormat + Cardinal(names.size() - 1);
}

QString clipboardFormatMime(Cardinal format) {
  const auto& names = formatNames();
  // The lower bound is tested first because the unsigned subtraction would wrap for smaller
  // values. With two names registered, 0xC001 is known and 0xC002 gives an empty string.
  if (format < kFirstFormat || format - kFirstFormat >= names.size()) return {};
  return QStringLiteral("application/x-verdigrain-") + names[format - kFirstFormat];
}

bool clipboardHasFormat(Cardinal format) {
  QClipboard* cb = clipboard();
  const QString mime = clipboardFormatMime(format);
  if (cb == nullptr || mime.isEmpty()) return false;
  const QMimeData* data = cb->mimeData();
  return data != nullptr && data->hasFormat(mime);
}

bool clearClipboard(bool force) {
  QClipboard* cb = clipboard();
  if (cb == nullptr) return false;
  // Without force our own contents stay, and the answer is False.
  if (!force && ownsClipboard(cb)) return false;
  cb->clear();
  return true;
}

void setClipboardRenderer(ClipboardRenderer r) { renderer() = std::move(r); }

bool announceClipboardFormat(Cardinal format) {
  QClipboard* cb = clipboard();
  const QString mime = clipboardFormatMime(format);
  if (format == 0 || cb == nullptr || mime.isEmpty()) return false;
  ownData(cb)->announce(mime, format);
  return true;
}

QByteArray streamToGlobalMem(const std::function<bool(void* dst, Integer size)>& read,
                             Cardinal count) {
  QByteArray mem;
  try {
    // A count of 0 makes an empty array that is not null, so callers can tell a successful empty
    // read from a failure. A failed allocation or a throwing reader ends in the catch below and
    // also gives null.
    mem = QByteArray(qsizetype(count), '\0');
    if (!read || !read(mem.data(), Integer(count))) return QByteArray();
  } catch (...) {
    return QByteArray();
  }
  return mem;
}

bool setClipboardHandle(Cardinal format, const QByteArray& mem) {
  QClipboard* cb = clipboard();
  const QString mime = clipboardFormatMime(format);
  if (format == 0 || mem.isNull() || cb == nullptr || mime.isEmpty()) return false;
  DelayedMimeData* data = ownData(cb);
  data->setData(mime, mem);
  // Asks the base class, so that a format merely announced does not count as stored.
  return data->QMimeData::formats().contains(mime);
}

bool readClipboardData(Cardinal format, void* context,
                       const std::function<bool(void* context, const QByteArray& data)>& reader) {
  QClipboard* cb = clipboard();
  const QString mime = clipboardFormatMime(format);
  if (format == 0 || cb == nullptr || mime.isEmpty() || !reader) return false;
  const QMimeData* data = cb->mimeData();
  if (data == nullptr || !data->hasFormat(mime)) return false;
  // For a format we announced, this call reaches retrieveData and runs the renderer. The reader is
  // called even if the bytes turn out empty.
  const QByteArray bytes = data->data(mime);
  return reader(context, bytes);
}

bool setClipboardImage(const QImage& image) {
  QClipboard* cb = clipboard();
  if (cb == nullptr || image.isNull()) return false;
  ownData(cb)->setImageData(image);
  return true;
}

QImage clipboardImage() {
  QClipboard* cb = clipboard();
  const QMimeData* data = cb != nullptr ? cb->mimeData() : nullptr;
  if (data == nullptr || !data->hasImage()) return {};
  return qvariant_cast<QImage>(data->imageData());
}

bool clipboardHasImage() {
  QClipboard* cb = clipboard();
  const QMimeData* data = cb != nullptr ? cb->mimeData() : nullptr;
  return data != nullptr && data->hasImage();
}

bool clipboardIsOwn() {
  QClipboard* cb = clipboard();
  return cb != nullptr && ownsClipboard(cb);
}

void DrawPngImage(TMemoryGraphic& surface, Integer dx, Integer dy, const QImage& png, Integer sx,
                  Integer sy, Integer w, Integer h) {
  if (!surface.Prepared() || png.isNull()) return;
  // The loops below do no bounds checks of their own, so the block has to be cut to the picture
  // and the surface before any row is addressed.
  if (!ClipBlock(dx, dy, w, h, sx, sy, png.width(), png.height(), surface.Width(),
                 surface.Height())) {
    return;
  }
  // Asked of the original picture, because the ARGB32 copy made next has an alpha channel whatever
  // the source had.
  const bool alpha = png.hasAlphaChannel();
  const QImage src = png.convertToFormat(QImage::Format_ARGB32);
  for (Integer i = 0; i < h; ++i) {
    const auto* s = reinterpret_cast<const TColor32*>(src.constScanLine(sy + i)) + sx;
    PColor32 d = surface.Seek(dx, dy + i);
    for (Integer j = 0; j < w; ++j) {
      // Without source alpha the surface keeps its own: a destination alpha of 128 stays 128 while
      // the colours change.
      d[j] = TColor32{s[j].b, s[j].g, s[j].r, alpha ? s[j].a : d[j].a};
    }
  }
}

}  // namespace vg::ui
