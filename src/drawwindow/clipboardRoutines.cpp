/*
 * Carries layer records, layer text, clip boxes, bitmaps and plain text between the program and
 * the system clipboard. Writers have the clip functions build the bytes, wrap them in a QByteArray
 * and pass them to the ui wrappers under a number from clipboardFormats(); readers fetch bytes
 * through formatBytes and leave checking them to the clip readers. Bitmap writers also place a
 * QImage of the same box for other programs. The 24- and 32-bit writers clear the clipboard first,
 * so in one copy they have to run before the layer record, clip box or DIBV5 bitmap is added.
 */
#include "drawwindow/clipboardRoutines.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>

#include "codec/chunkUtil.h"
#include "core/TrueCnvs.h"
#include "core/utfText.h"
#include "drawwindow/clipboardFormats.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "ui/windowFunctions.h"

namespace vg {

namespace {

QByteArray toBytes(const std::vector<Byte>& b) {
  if (b.empty()) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

const Byte* bytesOf(const QByteArray& a) { return reinterpret_cast<const Byte*>(a.constData()); }

// The format's bytes (empty when absent or announced without data).
QByteArray formatBytes(Cardinal format) {
  QByteArray out;
  // The callback captures nothing, so the result travels to it through the void pointer. If it is
  // not run, out stays empty, and callers pass the size 0 on to the clip readers instead of
  // testing for a missing format.
  ui::readClipboardData(format, &out, [](void* ctx, const QByteArray& data) {
    *static_cast<QByteArray*>(ctx) = data;
    return true;
  });
  return out;
}

// The box of the image as the picture other programs read: straight alpha, or composited onto
// white and opaque.
QImage pictureOf(const TMTC& AImage, sBox ABox, bool AOverWhite) {
  // ABox is a by-value copy that this call trims, so the loops below stay inside the image and the
  // picture has the trimmed size.
  if (!clip::limitBoxToImage(AImage, ABox)) return {};
  QImage q(ABox.w, ABox.h, AOverWhite ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  if (q.isNull()) return {};
  // Row 0 of the QImage is the top row of the box, unlike the bitmap bytes, whose rows run
  // bottom-up.
  for (Integer y = 0; y < ABox.h; ++y) {
    const sBGRA* s = AImage.seekPixel(ABox.x, ABox.y + y);
    auto* d = reinterpret_cast<sBGRA*>(q.scanLine(y));
    for (Integer x = 0; x < ABox.w; ++x) {
      const sBGRA c = s[x];
      // Black at alpha 128 becomes 127 in each channel, and alpha 0 gives 255 whatever the colour;
      // the result's own alpha is fixed at 255.
      d[x] = AOverWhite ? sBGRA{clip::overWhite(c.b, c.a), clip::overWhite(c.g, c.a),
                                clip::overWhite(c.r, c.a), 255}
                        : c;
    }
  }
  return q;
}

bool putDib(const TMTC& AImage, const sBox& ABox, Integer ABits) {
  const QByteArray bytes = toBytes(clip::dibBytes(AImage, ABox, ABits));
  // The bytes are built before the clipboard is cleared, so a box that misses the image returns
  // false and leaves the old contents alone.
  if (bytes.isEmpty()) return false;
  ui::clearClipboard(true);
  if (!ui::setClipboardHandle(clipboardFormats().dib, bytes)) return false;
  ui::setClipboardImage(pictureOf(AImage, ABox, true));
  return true;
}

std::unique_ptr<TMTC> imageFromPicture(const QImage& APicture) {
  const QImage q = APicture.convertToFormat(QImage::Format_ARGB32);
  // A null picture stays null through the conversion. The side limit is the one readDib applies,
  // so both ways in accept the same sizes.
  if (q.isNull() || q.width() < 1 || q.height() < 1 || q.width() > clip::kDibMaxSide ||
      q.height() > clip::kDibMaxSide)
    return nullptr;
  auto img = std::make_unique<TMTC>();
  if (!img->Resize(q.width(), q.height())) return nullptr;
  for (int y = 0; y < q.height(); ++y)
    std::memcpy(img->seekPixel(0, y), q.constScanLine(y), std::size_t(q.width()) * 4);
  return img;
}

}  // namespace

const SClipboardFormats& clipboardFormats() {
  // The initialisers follow the member order of SClipboardFormats; inserting or swapping one there
  // without the same change here would give formats each other's numbers.
  static const SClipboardFormats f{
      ui::RegisterClipboardFormat(QStringLiteral("kxLayerAttr")),
      ui::RegisterClipboardFormat(QStringLiteral("kxTextLayerData")),
      ui::RegisterClipboardFormat(QStringLiteral("kxMaskAttr")),
      ui::RegisterClipboardFormat(QStringLiteral("kxMaskData")),
      ui::RegisterClipboardFormat(QStringLiteral("kxClipBox")),
      ui::RegisterClipboardFormat(QStringLiteral("kxOptAttr")),
      ui::RegisterClipboardFormat(QStringLiteral("DIBV5")),
      ui::RegisterClipboardFormat(QStringLiteral("DIB")),
  };
  return f;
}

bool hasClipboardImage() {
  const SClipboardFormats& f = clipboardFormats();
  // Tells only that a format is offered; getClipboardImage can still return nothing when the bytes
  // turn out bad.
  return ui::clipboardHasFormat(f.dibV5) || ui::clipboardHasFormat(f.dib) ||
         ui::clipboardHasImage();
}

bool hasClipboardText() {
  const QClipboard* cb = QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
  return cb != nullptr && cb->mimeData() != nullptr && cb->mimeData()->hasText();
}

bool getClipboardDibSize(Integer& AWidth, Integer& AHeight, Integer& ABitCount) {
  const QByteArray b = formatBytes(clipboardFormats().dibV5);
  // A count of 0 stands for a missing format as well as an unusable header, and must be ruled out
  // before the sides are read at bytes 4 and 8.
  const Integer bits = clip::dibBitCount(bytesOf(b), std::size_t(b.size()));
  if (bits == 0) return false;
  AWidth = Integer(getLE32(bytesOf(b) + 4));
  AHeight = Integer(getLE32(bytesOf(b) + 8));
  // A negative height marks top-down rows; -600 is reported as 600.
  if (AHeight < 0) AHeight = -AHeight;
  ABitCount = bits;
  return true;
}

std::unique_ptr<TMTC> getClipboardImage() {
  // Remembered for the alpha test at the end: a fully transparent picture placed by this program
  // stays transparent.
  const bool own = ui::clipboardIsOwn();
  const SClipboardFormats& f = clipboardFormats();
  std::unique_ptr<TMTC> img;
  // DIBV5 comes first because it keeps alpha, while the plain bitmap is already composited onto
  // white. Bytes that fail to parse leave img null, so the next format and then the offered
  // picture get their turn.
  for (const Cardinal format : {f.dibV5, f.dib}) {
    if (img != nullptr || !ui::clipboardHasFormat(format)) continue;
    const QByteArray b = formatBytes(format);
    img = clip::readDib(bytesOf(b), std::size_t(b.size()));
  }
  if (img == nullptr && ui::clipboardHasImage()) img = imageFromPicture(ui::clipboardImage());
  if (img == nullptr) return nullptr;
  // Programs that leave the alpha byte at 0 mean an opaque picture.
  if (!own && clip::isFullyTransparent(*img)) img->setAlphaAll(255);
  return img;
}

bool putClipboardDIB24(const TMTC& AImage, const sBox& ABox) { return putDib(AImage, ABox, 24); }
bool putClipboardDIB32(const TMTC& AImage, const sBox& ABox) { return putDib(AImage, ABox, 32); }

bool putClipboardDIBV5(const TMTC& AImage, const sBox& ABox) {
  const QByteArray bytes = toBytes(clip::dibV5Bytes(AImage, ABox));
  // There is no clearing here, and the picture is placed only after the bytes were accepted.
  if (bytes.isEmpty() || !ui::setClipboardHandle(clipboardFormats().dibV5, bytes)) return false;
  ui::setClipboardImage(pictureOf(AImage, ABox, false));
  return true;
}

bool hasClipboardLayerAttr() { return ui::clipboardHasFormat(clipboardFormats().layerAttr); }

bool putClipboardLayerAttr(const CLayerData& ALayer) {
  return ui::setClipboardHandle(clipboardFormats().layerAttr,
                                toBytes(clip::layerAttrBytes(ALayer)));
}

bool announceClipboardLayerAttr() {
  return ui::announceClipboardFormat(clipboardFormats().layerAttr);
}

bool getClipboardLayerAttr(SZlyHeader& AHeader, std::string& ATitle) {
  const QByteArray b = formatBytes(clipboardFormats().layerAttr);
  std::u16string title;
  if (!clip::readLayerAttr(bytesOf(b), std::size_t(b.size()), AHeader, title)) return false;
  ATitle = utf16ToUtf8(title);
  return true;
}

bool putClipboardTextLayerData(const CLayerData& ALayer) {
  return ui::setClipboardHandle(clipboardFormats().textLayerData,
                                toBytes(clip::textLayerDataBytes(ALayer)));
}

bool getClipboardTextLayerData(SBlkTextData& AHeader, TFontList& AList) {
  const QByteArray b = formatBytes(clipboardFormats().textLayerData);
  return clip::readTextLayerData(bytesOf(b), std::size_t(b.size()), AHeader, AList);
}

bool putClipboardClipBox(const sBox& ABox) {
  const auto b = clip::clipBoxBytes(ABox);
  return ui::setClipboardHandle(
      clipboardFormats().clipBox,
      QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
}

bool announceClipboardClipBox() { return ui::announceClipboardFormat(clipboardFormats().clipBox); }

bool getClipboardClipBox(sBox& ABox) {
  const QByteArray b = formatBytes(clipboardFormats().clipBox);
  return clip::readClipBox(bytesOf(b), std::size_t(b.size()), ABox);
}

bool setClipboardText(const std::u16string& AText) {
  if (QGuiApplication::instance() == nullptr) return false;
  QGuiApplication::clipboard()->setText(QString::fromStdU16String(AText));
  return true;
}

std::u16string getClipboardText() {
  // This test also covers a missing application object, so the clipboard pointer below is valid.
  if (!hasClipboardText()) return {};
  return QGuiApplication::clipboard()->text().toStdU16String();
}

}  // namespace vg
