// The copy, cut, paste and crop commands of a drawing window with the real clipboard: layers
// with their attributes, the selected part, text layers, the merged image, pictures of other
// programs, and the canvas cropped to the selection.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>
#include <QTimer>

#include <vector>

#include "codec/chunkUtil.h"
#include "commandFixture.h"
#include "core/TrueCnvs.h"
#include "core/utfText.h"
#include "drawwindow/clipboardCommands.h"
#include "drawwindow/clipboardFormats.h"
#include "drawwindow/clipboardRoutines.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "ui/windowFunctions.h"

namespace vg {
namespace {

using test::CommandWindow;

// Selects the paper rectangle from (x0, y0) to (x1, y1) on the active layer as a new selection.
// The ASSERT leaves only this helper: if selecting fails, the test is marked as failed but the
// caller still runs on.
void clipSelect(CommandWindow& c, Single x0, Single y0, Single x1, Single y1) {
  TPaper& p = c.paper();
  ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{x0, y0}, TPointF{x1, y1},
                                matNew, false));
}

// The colour of the layer at a paper point.
Cardinal layerPixel(const CLayerData& l, Integer x, Integer y) {
  // The layer's image has its own origin, so ViewPos is added to reach it: with a ViewPos of (10,
  // 10), paper point (5, 5) is read at image pixel (15, 15).
  return l.Image()->getColor2(x + l.ViewPos().x, y + l.ViewPos().y);
}

// The raw bytes the clipboard holds under a registered format. An absent format and one with no
// data both give an empty array, so callers test isEmpty() for "not offered".
QByteArray formatBytesOf(Cardinal format) {
  const QMimeData* d = QGuiApplication::clipboard()->mimeData();
  const QString mime = ui::clipboardFormatMime(format);
  return d != nullptr && d->hasFormat(mime) ? d->data(mime) : QByteArray();
}

// The active selection's box as the document finds it.
sBox selectedBox(TPaper& p) {
  // Zeroed first, so the subtraction below has defined values even if no rectangle is written. The
  // right and bottom edges count as exclusive: edges 10 and 30 give a width of 20.
  sRect r{};
  EXPECT_TRUE(p.getActiveMaskData()->getMaskEnbRect(&r));
  return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
}

// A copy of the merged image's pixels, 4 bytes each, that later changes to the image can't reach.
// Rows are fetched one at a time through seekPixel, so nothing here relies on them being adjacent
// in memory.
std::vector<Byte> vramBytes(TPaper& p) {
  const TTC* v = p.VRAM();
  std::vector<Byte> out;
  for (Integer y = 0; y < v->Height(); ++y) {
    const auto* row = reinterpret_cast<const Byte*>(v->seekPixel(0, y));
    out.insert(out.end(), row, row + 4 * v->Width());
  }
  return out;
}

TEST(ClipboardCommands, ARasterCopyPastesWithItsModeOpacityPositionAndTitle) {
  CommandWindow c;
  TPaper& p = c.paper();
  const Integer i = c.addFilledLayer(0xFF336699u);
  ASSERT_TRUE(p.EventLayerMode(i, LM_MUL, false));
  p.SetLayerTrans(i, 128);
  p.getLayer(i)->setCaption("Sky");
  ASSERT_TRUE(copyToClipboard(c.w(), -1));
  EXPECT_TRUE(hasClipboardLayerAttr());
  EXPECT_FALSE(formatBytesOf(clipboardFormats().dibV5).isEmpty());
  // Nothing is selected, so no box is offered beside the picture.
  EXPECT_TRUE(formatBytesOf(clipboardFormats().clipBox).isEmpty());
  SZlyHeader h{};
  std::string title;
  ASSERT_TRUE(getClipboardLayerAttr(h, title));
  EXPECT_NE(h.flags & clip::kLayerAttrCopyFlag, 0);
  EXPECT_EQ(title, "Sky");

  // Counted after the copy, so the differences below belong to the paste alone: one more layer and
  // one undo step.
  const Integer layers = p.getLayerCount(), undos = c.undos();
  ASSERT_TRUE(doPasteNew(c.w()));
  ASSERT_EQ(p.getLayerCount(), layers + 1);
  EXPECT_EQ(c.undos(), undos + 1);
  const CLayerData* n = p.getActiveLayerData();
  EXPECT_NE(p.ActiveLayer(), i);
  EXPECT_EQ(n->mode(), LM_MUL);
  EXPECT_EQ(n->Opacity(), 128);
  EXPECT_EQ(n->Caption(), "Sky");
  // The pixel keeps its full alpha although the layer's opacity is 128: opacity travels as an
  // attribute and is not multiplied into the colours.
  EXPECT_EQ(layerPixel(*n, 5, 5), 0xFF336699u);
  EXPECT_TRUE(p.Modified());
}

TEST(ClipboardCommands, UnderASelectionOnlyTheSelectedPartAndItsBoxTravel) {
  CommandWindow c;
  TPaper& p = c.paper();
  c.addFilledLayer(0xFF00FF00u);
  clipSelect(c, 10, 10, 30, 30);
  ASSERT_TRUE(copyToClipboard(c.w(), -1));
  sBox box;
  ASSERT_TRUE(getClipboardClipBox(box));
  const sBox sel = selectedBox(p);
  EXPECT_EQ(box.x, 10);
  EXPECT_EQ(box.y, 10);
  // The selection may reach further than the 20 pixels asked for, so the exact size is taken from
  // the mask and 20 serves only as a lower bound.
  EXPECT_EQ(box.size(), sel.size());
  EXPECT_GE(box.w, 20);
  ASSERT_TRUE(doPasteNew(c.w()));
  const CLayerData* n = p.getActiveLayerData();
  // Read in paper coordinates, so this also checks the place: (15, 15) lies in the selection and
  // is filled, while the points before and beyond it have alpha 0.
  EXPECT_EQ(layerPixel(*n, 15, 15), 0xFF00FF00u);
  EXPECT_EQ(layerPixel(*n, 5, 5) >> 24, 0u);
  EXPECT_EQ(layerPixel(*n, 40, 40) >> 24, 0u);
}

TEST(ClipboardCommands, ATextLayerUnderASelectionIsCopiedWholeWithItsText) {
  CommandWindow c;
  TPaper& p = c.paper();
  ASSERT_TRUE(c.w().createTextLayer(LM_STD));
  CLayerData* t = p.getActiveLayerData();
  ASSERT_TRUE(t->isTextLayer());
  auto list = std::make_shared<TFontList>();
  auto e = std::make_unique<TEditTextData>();
  TFont f;
  f.name = "Sans";
  // The underline is the mark followed through the test: it must survive both reading the
  // clipboard back and pasting.
  f.style = fsUnderline;
  e->FFontData = std::make_unique<TFontData>(f);
  e->FCharacter = u'Q';
  list->add(std::move(e));
  t->setTextList(list);
  clipSelect(c, 10, 10, 30, 30);
  ASSERT_TRUE(copyToClipboard(c.w(), -1));
  // The selection is still active here, yet no box is offered, because a text layer isn't cut down
  // to it.
  EXPECT_TRUE(formatBytesOf(clipboardFormats().clipBox).isEmpty());
  SBlkTextData head{};
  TFontList back;
  ASSERT_TRUE(getClipboardTextLayerData(head, back));
  ASSERT_EQ(back.count(), 1);
  EXPECT_EQ(back.get(0)->FCharacter, u'Q');
  EXPECT_EQ(back.get(0)->FFontData->FFont->style, fsUnderline);
  SZlyHeader h{};
  std::string title;
  ASSERT_TRUE(getClipboardLayerAttr(h, title));
  EXPECT_EQ(h.layerType, ltText);
  // Pasted: a new text layer holding the underlined character.
  ASSERT_TRUE(doPasteNew(c.w()));
  const CLayerData* n = p.getActiveLayerData();
  ASSERT_TRUE(n->isTextLayer());
  ASSERT_NE(n->textList(), nullptr);
  ASSERT_EQ(n->textList()->count(), 1);
  EXPECT_EQ(n->textList()->get(0)->FFontData->FFont->style, fsUnderline);
}

TEST(ClipboardCommands, TheMergedImageIsOneBitmapAndTheDocumentKeepsItsBytes) {
  CommandWindow c;
  TPaper& p = c.paper();
  c.addFilledLayer(0x80FF0000u);
  c.w().StartMergeThread(nullptr, true, true);
  // The merge pass must be over before the merged image is copied, or the copy could miss the new
  // layer.
  c.w().waitMergeIdle();
  // Without a selection: 24 bits, nothing else (earlier attributes gone).
  ASSERT_TRUE(copyToClipboard(c.w(), -1));
  // The layer copy has put attributes on the clipboard, so their absence after the next copy shows
  // that they were replaced and not merely never there.
  ASSERT_TRUE(hasClipboardLayerAttr());
  ASSERT_TRUE(copyVramToClipboard(c.w()));
  EXPECT_FALSE(hasClipboardLayerAttr());
  EXPECT_TRUE(formatBytesOf(clipboardFormats().dibV5).isEmpty());
  QByteArray dib = formatBytesOf(clipboardFormats().dib);
  // 40 bytes is the size of a BITMAPINFOHEADER. Its bit count starts at byte 14 and its width at
  // byte 4, here 80 for the 80 x 60 paper.
  ASSERT_GE(dib.size(), 40);
  EXPECT_EQ(dib[14], 24);
  EXPECT_EQ(getLE32(reinterpret_cast<const Byte*>(dib.constData()) + 4), 80u);
  // With one: 32 bits and the box; the merged image is what it was.
  clipSelect(c, 10, 10, 30, 30);
  // Taken after selecting, so a difference could come only from the copy itself.
  const std::vector<Byte> before = vramBytes(p);
  ASSERT_TRUE(copyVramToClipboard(c.w()));
  EXPECT_EQ(vramBytes(p), before);
  dib = formatBytesOf(clipboardFormats().dib);
  ASSERT_GE(dib.size(), 40);
  EXPECT_EQ(dib[14], 32);
  sBox box;
  ASSERT_TRUE(getClipboardClipBox(box));
  EXPECT_EQ(box.size(), selectedBox(p).size());
  // Another program reads the picture.
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
}

TEST(ClipboardCommands, AForeignPictureArrivesAsAPlainLayerAndOpaqueWhenAllClear) {
  CommandWindow c;
  TPaper& p = c.paper();
  QImage clear(6, 4, QImage::Format_ARGB32);
  // Alpha 0 over a real colour: 0x00102030 has to arrive as 0xFF102030, with the colour kept and
  // only the alpha raised.
  clear.fill(0x00102030u);
  QGuiApplication::clipboard()->setImage(clear);
  EXPECT_TRUE(hasClipboardImage());
  EXPECT_FALSE(hasClipboardLayerAttr());
  ASSERT_TRUE(doPasteNew(c.w()));
  const CLayerData* n = p.getActiveLayerData();
  EXPECT_EQ(n->mode(), LM_STD);
  EXPECT_EQ(n->Opacity(), 255);
  EXPECT_EQ(layerPixel(*n, 2, 2), 0xFF102030u);
  // This program's own clear copy stays clear.
  c.addFilledLayer(0x00000000u);
  ASSERT_TRUE(copyToClipboard(c.w(), -1));
  const auto own = getClipboardImage();
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(clip::isFullyTransparent(*own));
}

TEST(ClipboardCommands, PasteIntoTheLayerWithoutAPictureWarns) {
  CommandWindow c;
  // The clipboard outlives each test, so an earlier picture has to be removed first.
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(hasClipboardImage());
  EXPECT_FALSE(pasteStd(c.w()));
  // Checked before doPasteNew runs, so the single warning is pasteStd's.
  ASSERT_EQ(c.t.main.warnings.size(), 1u);
  EXPECT_EQ(c.t.main.warnings[0], utf16ToUtf8(kNoBitmapOnClipboardText));
  EXPECT_FALSE(doPasteNew(c.w()));
  // With a picture it goes into the active layer at its top-left.
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(0xFFFF0000u);
  QGuiApplication::clipboard()->setImage(red);
  const Integer layers = c.paper().getLayerCount();
  ASSERT_TRUE(pasteStd(c.w()));
  EXPECT_EQ(c.paper().getLayerCount(), layers);
  EXPECT_EQ(layerPixel(*c.paper().getActiveLayerData(), 1, 1), 0xFFFF0000u);
}

TEST(ClipboardCommands, CutTakesTheSelectedPartOutAndUndoBringsItBack) {
  CommandWindow c;
  TPaper& p = c.paper();
  const Integer i = c.addFilledLayer(0xFF0000FFu);
  EXPECT_FALSE(doCutLayer(c.w()));  // no selection: nothing copied or cut
  clipSelect(c, 10, 10, 30, 30);
  ASSERT_TRUE(doCutLayer(c.w()));
  // The cut clears inside the selection only; (5, 5) outside it keeps its colour.
  EXPECT_EQ(layerPixel(*p.getLayer(i), 15, 15) >> 24, 0u);
  EXPECT_EQ(layerPixel(*p.getLayer(i), 5, 5), 0xFF0000FFu);
  EXPECT_TRUE(hasClipboardImage());
  ASSERT_TRUE(c.undo());
  EXPECT_EQ(layerPixel(*p.getLayer(i), 15, 15), 0xFF0000FFu);
}

TEST(ClipboardCommands, CropNeedsASelectionAndCutsTheCanvasToItsBox) {
  CommandWindow c;
  TPaper& p = c.paper();
  c.addFilledLayer(0xFF0000FFu);
  EXPECT_FALSE(doCrop(c.w()));
  EXPECT_EQ(p.PaperSize(), (sSize{80, 60}));
  clipSelect(c, 10, 5, 40, 25);
  // Read before the crop, which changes the canvas that the selection is measured on.
  const sBox sel = selectedBox(p);
  EXPECT_GE(sel.w, 30);
  ASSERT_TRUE(doCrop(c.w()));
  EXPECT_EQ(p.PaperSize(), sel.size());
  ASSERT_TRUE(c.undo());
  EXPECT_EQ(p.PaperSize(), (sSize{80, 60}));
}

// Undoing and redoing a crop while merge passes are asked for before and during the step: the
// step neither waits for a pass that waits for it nor leaves the merged picture stale.
TEST(ClipboardCommands, CropStepsWithMergePassesAskedForMeanwhile) {
  CommandWindow c;
  TPaper& p = c.paper();
  c.addFilledLayer(0xFF0000FFu);
  clipSelect(c, 10, 5, 40, 25);
  ASSERT_TRUE(doCrop(c.w()));
  // The crop is already done, so even rounds undo it and odd ones redo it. Round 20, the last of
  // 21, is an undo, which leaves the paper at 80 x 60. An even number of rounds would end cropped.
  for (int round = 0; round < 21; ++round) {
    c.w().StartMergeThread(nullptr, true, false);
    // Fires once events are next processed, which puts a second request inside the step if the
    // step processes events, and otherwise after it.
    QTimer::singleShot(0, &c.w(), [&c] { c.w().StartMergeThread(nullptr, true, false); });
    udUpdateType ut = 0;
    ASSERT_TRUE(round % 2 == 0 ? Undo(c.w(), ut) : Redo(c.w(), ut)) << round;
  }
  EXPECT_EQ(p.PaperSize(), (sSize{80, 60}));
  // The passes asked for last have composited the full-size level.
  for (int i = 0; i < 5000 && !c.w().getDoneMerge(0); ++i) {
    // Events must keep running here, since a request queued by the timer starts only from them.
    // The 5000 rounds of 1 ms bound the wait, and the ASSERT below reports a pass that never
    // finished.
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
  ASSERT_TRUE(c.w().getDoneMerge(0));
  // (70, 50) lies outside the cropped canvas, so it matches (5, 5) under the evenly filled layer
  // only if the whole paper was merged again.
  EXPECT_EQ(p.VRAM()->getColor(70, 50), p.VRAM()->getColor(5, 5));
}

}  // namespace
}  // namespace vg
