// Shared pieces of the document tests: a recorder that logs every call, settings and an owner
// window the tests control, and a document made with them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/sparseImageFixture.h"
#include "support/layerFixture.h"
#include "../support/hooks.h"
#include "document/filterRecords.h"
#include "document/paper.h"
#include "layers/fontList.h"
#include "layers/layerHeader.h"

namespace vg {
namespace test {

// Every call as one line: name and arguments.
inline std::vector<std::string>& recorderLog() {
  // One log for the whole test program, shared by each recorder and made on first use. It keeps
  // its lines from test to test, so a test has to clear it, through SpyScope or by hand, before it
  // compares.
  static std::vector<std::string> log;
  return log;
}

// Stands in for the document's recorder: each event is turned into a line of text and appended to
// the shared log, so a test can compare kinds, arguments and order in one step. Events written
// through put() succeed, apart from the selection paste with its own flag; those written through
// wrote() can be made to fail.
class SpyRecorder final : public IPaperRecorder {
 public:
  // Only a reference to the paper is kept, so the recorder must not be used once the paper is
  // gone.
  explicit SpyRecorder(TPaper& p) : paper_(p) {}
  // Logs the two numbers, leaves the stroke out and reports success.
  bool startRecording(TStroke*, Integer u, Integer r) override {
    put("start " + std::to_string(u) + " " + std::to_string(r));
    return true;
  }
  void pushEventBegin() override { put("begin"); }
  void pushEventCreatePaperEx(Integer pw, Integer ph, Integer lw, Integer lh, Integer dpi, bool ct,
                              bool lt, Word rv) override {
    // Paper size first, then layer size, resolution, the canvas and layer flags as 0 or 1, and the
    // last number: "create 1000x700 1000x700 350 0 0 1".
    put("create " + std::to_string(pw) + "x" + std::to_string(ph) + " " + std::to_string(lw) + "x" +
        std::to_string(lh) + " " + std::to_string(dpi) + " " + std::to_string(ct) + " " +
        std::to_string(lt) + " " + std::to_string(rv));
  }
  // With the colour the document holds while the event is written.
  void pushEventPaperColor(Cardinal c) override {
    // The old colour in this line shows that the event was written before the document changed.
    // Both values are decimal.
    put("color " + std::to_string(c) + " over " + std::to_string(paper_.CanvasColor()));
  }
  void pushEventLayerTrans(Integer i, Byte a) override {
    put("trans " + std::to_string(i) + " " + std::to_string(a));
  }
  // With the level tables: "group 2 1 0,0,0>0,1,1".
  void pushEventGroupIn(Integer i, bool in, Integer n, const Byte* before,
                        const Byte* after) override {
    std::string s = "group " + std::to_string(i) + " " + std::to_string(in) + " ";
    // The levels go through to_string so that a Byte prints as a number; appended directly it
    // would become a character. A count of 0 leaves both sides of the ">" empty.
    for (Integer k = 0; k < n; ++k) s += (k > 0 ? "," : "") + std::to_string(before[k]);
    s += ">";
    for (Integer k = 0; k < n; ++k) s += (k > 0 ? "," : "") + std::to_string(after[k]);
    put(std::move(s));
  }
  // "layercmd 2 2 142"
  void pushEventLayerCmd(Integer i0, Integer i1, Integer code) override {
    put("layercmd " + std::to_string(i0) + " " + std::to_string(i1) + " " + std::to_string(code));
  }
  // "fill 1 ff0000 (0,0) (4,4) 1"; the anti-alias form adds both flags before the code.
  void pushEventFillCmd(Integer i, Cardinal c, TPointF p0, TPointF p1, Integer code) override {
    // fillHead() ends in a space, so the code can follow directly.
    put("fill " + fillHead(i, c, p0, p1) + std::to_string(code));
  }
  void pushEventFillCmd(Integer i, Cardinal c, TPointF p0, TPointF p1, bool aa, bool alpha,
                        Integer code) override {
    // The anti-alias flag comes before the alpha flag, so an ellipse called with false and true
    // ends in "0 1 10".
    put("fill " + fillHead(i, c, p0, p1) + std::to_string(aa) + " " + std::to_string(alpha) + " " +
        std::to_string(code));
  }
  // "poly 1 3 (0,0) (4,0) (0,4) 1 1 11"
  void pushEventFillPoly(Integer i, Integer n, const TPointF* pts, bool aa, bool alpha,
                         Integer code) override {
    std::string s = "poly " + std::to_string(i) + " " + std::to_string(n) + " ";
    // Reads exactly n points, so the caller's array must hold at least that many.
    for (Integer k = 0; k < n; ++k) s += point(pts[k]) + " ";
    put(s + std::to_string(aa) + " " + std::to_string(alpha) + " " + std::to_string(code));
  }
  void pushEventSelectCmd(Integer i, Integer m, Integer code) override {
    put("selectcmd " + std::to_string(i) + " " + std::to_string(m) + " " + std::to_string(code));
  }
  // "select2 1 0 5 0 13": the indices, the two values and the code.
  void pushEventSelectCmdData2(Integer i, Integer m, Cardinal d0, Cardinal d1,
                               Integer code) override {
    put("select2 " + std::to_string(i) + " " + std::to_string(m) + " " + std::to_string(d0) + " " +
        std::to_string(d1) + " " + std::to_string(code));
  }
  // "selectdraw 0 0 (1,1) (5,5) 1 16"; the ellipse form adds the anti-alias flag.
  void pushEventSelectDrawCmd(Integer i, Integer m, TPointF p0, TPointF p1, Byte mat,
                              Integer code) override {
    put("selectdraw " + std::to_string(i) + " " + std::to_string(m) + " " + point(p0) + " " +
        point(p1) + " " + std::to_string(mat) + " " + std::to_string(code));
  }
  void pushEventSelectDrawCmd(Integer i, Integer m, TPointF p0, TPointF p1, Byte mat, bool aa,
                              Integer code) override {
    put("selectdraw " + std::to_string(i) + " " + std::to_string(m) + " " + point(p0) + " " +
        point(p1) + " " + std::to_string(mat) + " " + std::to_string(aa) + " " +
        std::to_string(code));
  }
  void pushEventSelectPoly(Integer i, Integer m, Integer n, const TPointF* pts, Byte mat,
                           bool aa) override {
    std::string s = "selectpoly " + std::to_string(i) + " " + std::to_string(m) + " ";
    for (Integer k = 0; k < n; ++k) s += point(pts[k]) + " ";
    put(s + std::to_string(mat) + " " + std::to_string(aa));
  }
  void pushEventSelectName(Integer m, const std::u16string& n) override {
    // Only the length is logged, in UTF-16 units, because the name does not fit a log of byte
    // strings unconverted.
    put("selectname " + std::to_string(m) + " " + std::to_string(n.size()));
  }
  void pushEventLayerCreate(Byte code, Integer i, Integer w, Integer h, TLayerMode lm, Byte a,
                            bool v, bool pr) override {
    put("layerCreate " + std::to_string(code) + " " + std::to_string(i) + " " + std::to_string(w) +
        "x" + std::to_string(h) + " " + std::to_string(lm) + " " + std::to_string(a) + " " +
        std::to_string(v) + " " + std::to_string(pr));
  }
  void pushEventLayerCreateEx(Byte code, Integer i, Integer w, Integer h, TLayerMode lm, Byte a,
                              Cardinal c, const std::string& cap, bool v, bool pr) override {
    // The quotes keep an empty caption, or one with spaces, readable among the other fields.
    put("layerCreateEx " + std::to_string(code) + " " + std::to_string(i) + " " +
        std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(lm) + " " +
        std::to_string(a) + " " + std::to_string(c) + " '" + cap + "' " + std::to_string(v) + " " +
        std::to_string(pr));
  }
  void pushEventLayerName(Integer i, const std::string& n) override {
    put("layerName " + std::to_string(i) + " " + n);
  }
  void pushEventLayerProperties(Integer i, const TLayerOptionValue& o, Cardinal bits) override {
    // Of the option values only the name is logged; the bits are written as a decimal number.
    put("layerProperties " + std::to_string(i) + " " + std::to_string(bits) + " " + o.Name);
  }
  // "freeTransform 80 1 2 0 0 2 100 3 4"
  bool pushEventFreeTransformEx(Byte code, Integer idx, Byte method, bool simple, Byte target,
                                Byte mapping, Byte persp, Byte ver, const TPointF*,
                                Integer n) override {
    // The points are not logged, only how many there are, so a test that needs the coordinates has
    // to look at the result.
    put("freeTransform " + std::to_string(code) + " " + std::to_string(idx) + " " +
        std::to_string(method) + " " + std::to_string(simple) + " " + std::to_string(target) + " " +
        std::to_string(mapping) + " " + std::to_string(persp) + " " + std::to_string(ver) + " " +
        std::to_string(n));
    return true;
  }
  // "layersTransform 1 [1,2] 2 4"
  bool pushEventSelectedLayersTransform(Integer active, const std::vector<Integer>& list, Byte,
                                        bool, Byte target, Byte, Byte, Byte, const TPointF*,
                                        Integer n) override {
    // Of the settings only the target and the point count get into the line; the unnamed
    // parameters are dropped.
    std::string s = "layersTransform " + std::to_string(active) + " [";
    for (std::size_t k = 0; k < list.size(); ++k) s += (k > 0 ? "," : "") + std::to_string(list[k]);
    put(s + "] " + std::to_string(target) + " " + std::to_string(n));
    return true;
  }
  void pushEventLayerMoveText(Integer i, Integer dx, Integer dy) override {
    put("moveText " + std::to_string(i) + " " + std::to_string(dx) + " " + std::to_string(dy));
  }
  void pushEventLayerRasterizeText(Integer i) override {
    put("rasterizeText " + std::to_string(i));
  }
  void pushEventLayerDrawText(Integer i, Integer w, Integer h, TPoint pos, const sBox& box,
                              const TFontList& text, bool vert, bool isNew, bool isMask) override {
    // The three flags add a word only when they are set, so a plain call ends after the number of
    // runs.
    put("drawText " + std::to_string(i) + " " + std::to_string(w) + "x" + std::to_string(h) +
        " at " + std::to_string(pos.x) + "," + std::to_string(pos.y) + " box " +
        std::to_string(box.x) + "," + std::to_string(box.y) + "," + std::to_string(box.w) + "," +
        std::to_string(box.h) + " runs " + std::to_string(text.count()) + (vert ? " vert" : "") +
        (isNew ? " new" : "") + (isMask ? " mask" : ""));
  }
  void pushEventLayerMove(Integer i, Integer dx, Integer dy) override {
    put("layerMove " + std::to_string(i) + " " + std::to_string(dx) + " " + std::to_string(dy));
  }
  void pushEventLayerMoveEx(Integer i, Integer t, Integer dx, Integer dy, Integer ver) override {
    put("layerMoveEx " + std::to_string(i) + " " + std::to_string(t) + " " + std::to_string(dx) +
        " " + std::to_string(dy) + " " + std::to_string(ver));
  }
  void pushEventLayerMoveEx2(Integer i, Integer x, Integer y, bool m) override {
    put("layerMoveEx2 " + std::to_string(i) + " " + std::to_string(x) + " " + std::to_string(y) +
        " " + std::to_string(m));
  }
  void pushEventLayerSelectMove(Integer i, Integer m, TPoint o) override {
    put("layerSelectMove " + std::to_string(i) + " " + std::to_string(m) + " " +
        std::to_string(o.x) + " " + std::to_string(o.y));
  }
  void pushEventLayerSelectMoveEx(Integer i, Integer m, Integer t, TPoint o) override {
    put("layerSelectMoveEx " + std::to_string(i) + " " + std::to_string(m) + " " +
        std::to_string(t) + " " + std::to_string(o.x) + " " + std::to_string(o.y));
  }
  void pushEventImage(Integer i, const TMTC& img, const SZlyHeader* hdr, const std::string* name,
                      Byte code) override {
    // A missing header or name becomes "-", which keeps the number of fields the same; an empty
    // name leaves nothing after the last space.
    put("image " + std::to_string(code) + " " + std::to_string(i) + " " +
        std::to_string(img.Width()) + "x" + std::to_string(img.Height()) + " " +
        (hdr != nullptr ? "hdr" : "-") + " " + (name != nullptr ? *name : "-"));
  }
  void pushEventLayerPasteTextLayer(Integer i, const SZlyHeader&, const SBlkTextData&) override {
    put("pasteText " + std::to_string(i));
  }
  // The title's characters below 128 as they are, others as '?'.
  bool pushEventAlphaPaste(Integer l, Integer m, const TChannel& ch, Byte t, TPoint p,
                           const std::u16string& title, Byte code) override {
    std::string s;
    for (char16_t c : title) s.push_back(c < 128 ? char(c) : '?');
    put("alphaPaste " + std::to_string(code) + " " + std::to_string(l) + " " + std::to_string(m) +
        " " + std::to_string(ch.Width()) + "x" + std::to_string(ch.Height()) + " " +
        std::to_string(t) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + s);
    // The line is already in the log by now, so a write made to fail can still be seen by the
    // test.
    return !failAlphaPaste;
  }
  void pushEventRuler(Integer i, const TUndoObject& r, Byte code, Integer p0, Integer p1) override {
    // The ruler object's contents are not logged, only whether there is one.
    put("ruler " + std::to_string(code) + " " + std::to_string(i) + " " + (r ? "obj" : "-") + " " +
        std::to_string(p0) + " " + std::to_string(p1));
  }
  void pushEventLayerVisible(Integer i, bool v) override {
    put("visible " + std::to_string(i) + " " + std::to_string(v));
  }
  void pushEventLayersVisible(bool v, const bool* t, Integer n) override {
    std::string s = "layersVisible " + std::to_string(v) + " ";
    // One digit per entry and no separator: true, false, true gives "101".
    for (Integer k = 0; k < n; ++k) s += t[k] ? '1' : '0';
    put(std::move(s));
  }
  void pushEventGlobalVis(Integer i, Integer v, Byte code) override {
    put("globalVis " + std::to_string(code) + " " + std::to_string(i) + " " + std::to_string(v));
  }
  void pushEventLayerDither(Integer i, bool e, Byte d, Cardinal g) override {
    put("dither " + std::to_string(i) + " " + std::to_string(e) + " " + std::to_string(d) + " " +
        std::to_string(g));
  }
  void pushEventLayerMode(Integer i, TLayerMode m) override {
    put("mode " + std::to_string(i) + " " + std::to_string(m));
  }
  // "filter 32/87 1 0" (group/code, layer, selection) and the record's values.
  void pushEventFilter0(Integer l, Integer s, Integer c) override { put(filterHead(32, l, s, c)); }
  void pushEventFilter2(Integer l, Integer s, Integer c, const sFltObj2& o) override {
    // The count is the number of 32-bit cells read from the start of the record, here 2 * 4 = 8
    // bytes, so it must not exceed the record's size.
    put(filterHead(33, l, s, c) + cells(&o, 2));
  }
  void pushEventFilter4(Integer l, Integer s, Integer c, const sFltObj4& o) override {
    put(filterHead(34, l, s, c) + cells(&o, 4));
  }
  void pushEventFilter6(Integer l, Integer s, Integer c, const sFltObj6& o) override {
    put(filterHead(35, l, s, c) + cells(&o, 6));
  }
  void pushEventFilterComplex(Integer l, Integer s, Integer c, const sFltObjComplex& o) override {
    // Count and entry length come first, then eight cells, 32 bytes, starting at data0.
    put(filterHead(38, l, s, c) + " " + std::to_string(o.count) + "x" + std::to_string(o.eachLen) +
        cells(&o.data0, 8));
  }
  void pushEventFilterFloor(Integer l, Integer s, Integer c, const SFltFloor& f) override {
    // Shares group 38 with the record above; the word "floor" tells the two apart. Of the record
    // only the version is shown.
    put(filterHead(38, l, s, c) + " floor " + std::to_string(f.sfloor.version));
  }

  // Makes the next selection-paste writes fail.
  static inline bool failAlphaPaste = false;
  // Answers that the stream is recording, and logs events taken back and redo events dropped.
  static inline bool recording = false;
  // The flag is static and so shared by each recorder. SpyScope clears the log but not the flags,
  // so a test that sets one has to set it back.
  bool isRecording() const override { return recording; }
  // Reports success, so the document goes on as if the event had been taken out of the stream. The
  // log keeps its earlier lines and gains this one.
  bool undoEvent() override {
    put("undoEvent");
    return true;
  }
  void clearRedoEvents() override { put("clearRedo"); }

  // "layercmdex 0 1 1 0 51": the indices, the parameters and the code.
  void pushEventLayerCmdEx(Integer i0, Integer i1, Cardinal p0, Cardinal p1, Integer c) override {
    put("layercmdex " + std::to_string(i0) + " " + std::to_string(i1) + " " + std::to_string(p0) +
        " " + std::to_string(p1) + " " + std::to_string(c));
  }
  void pushEventGlobalCmd(Byte c) override { put("global " + std::to_string(c)); }
  // With the paper size while the event is written.
  void pushEventResize(Integer w, Integer h, Byte place, Integer ver) override {
    // Reading the paper's size at this moment shows whether the event was written before or after
    // the document changed: the old size after "at" means before.
    put("resize " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(place) +
        " " + std::to_string(ver) + " at " + std::to_string(paper_.PaperSize().x) + "x" +
        std::to_string(paper_.PaperSize().y));
  }
  void pushEventCropEx(Integer i, const sBox& b, Integer ver) override {
    put("crop " + std::to_string(i) + " " + std::to_string(b.x) + "," + std::to_string(b.y) + "," +
        std::to_string(b.w) + "," + std::to_string(b.h) + " " + std::to_string(ver));
  }
  // Three kinds of resolution event share one line format and differ only in the leading number:
  // 3, 9 or 39.
  void pushEventResolutionOld(Integer w, Integer h, Integer v) override { reso(3, w, h, v); }
  void pushEventResolutionHQ(Integer w, Integer h, Integer v) override { reso(9, w, h, v); }
  void pushEventResolutionHQ2(Integer w, Integer h, Integer v) override { reso(39, w, h, v); }

  // The merge, set, mask, clipping and link events; a line beginning with failWrite answers
  // false (it is logged all the same).
  static inline std::string failWrite;
  // Numbers are decimal here as well, so a value passed in hexadecimal has to be converted for the
  // expected line.
  bool pushEventGlobalData2(Byte c, Integer i, Word d0, Cardinal d1, Cardinal d2) override {
    return wrote("globalData2 " + std::to_string(c) + " " + std::to_string(i) + " " +
                 std::to_string(d0) + " " + std::to_string(d1) + " " + std::to_string(d2));
  }
  bool pushEventLayersetCreate(Integer i, TLayerMode m, const std::string& cap) override {
    return wrote("setCreate " + std::to_string(i) + " " + std::to_string(m) + " " + cap);
  }
  bool pushEventLayersetCreateFromLayers(Integer i, TLayerMode m, const std::string& cap,
                                         const std::vector<Integer>& list) override {
    // The list follows the caption, each index after a space; an empty list ends the line with the
    // caption.
    std::string s = "setCreateFrom " + std::to_string(i) + " " + std::to_string(m) + " " + cap;
    for (Integer k : list) s += " " + std::to_string(k);
    return wrote(std::move(s));
  }
  bool pushEventLayersetInsert(Integer a, Integer b) override {
    return wrote("setInsert " + std::to_string(a) + " " + std::to_string(b));
  }
  bool pushEventLayersetDelete(Integer i) override {
    return wrote("setDelete " + std::to_string(i));
  }
  bool pushEventLayersetMerge(Integer i, Integer v) override {
    return wrote("setMerge " + std::to_string(i) + " " + std::to_string(v));
  }
  bool pushEventLayersetDuplicate(Integer i, bool c) override {
    return wrote("setDuplicate " + std::to_string(i) + " " + std::to_string(c));
  }
  bool pushEventLayerMaskCreate(Integer i, Byte t) override {
    return wrote("maskCreate " + std::to_string(i) + " " + std::to_string(t));
  }
  bool pushEventLayerMaskCreateFromSelection(Integer i, Integer m, Byte t) override {
    return wrote("maskFromSelection " + std::to_string(i) + " " + std::to_string(m) + " " +
                 std::to_string(t));
  }
  bool pushEventLayerMaskCreateFromTransparency(Integer i, Byte t) override {
    return wrote("maskFromTransparency " + std::to_string(i) + " " + std::to_string(t));
  }
  bool pushEventLayerMaskDelete(Integer i) override {
    return wrote("maskDelete " + std::to_string(i));
  }
  bool pushEventLayerMaskMerge(Integer i) override {
    return wrote("maskMerge " + std::to_string(i));
  }
  bool pushEventLayerMaskLink(Integer i, bool l) override {
    return wrote("maskLink " + std::to_string(i) + " " + std::to_string(l));
  }
  bool pushEventLayerMaskEnable(Integer i, bool e) override {
    return wrote("maskEnable " + std::to_string(i) + " " + std::to_string(e));
  }
  bool pushEventLayerMaskMove(Integer i, Integer m, Integer dx, Integer dy, bool sel) override {
    // Layer and selection index come first, then the offset and, as 0 or 1, the last flag.
    return wrote("maskMove " + std::to_string(i) + " " + std::to_string(m) + " " +
                 std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(sel));
  }
  bool pushEventLayerClipping(Integer i, bool c) override {
    return wrote("clipping " + std::to_string(i) + " " + std::to_string(c));
  }
  bool pushEventLayerClippingGroupData(Byte c, Integer i, Word d0, Cardinal d1,
                                       Cardinal d2) override {
    // The code tells the clipping commands apart: in the clipping tests 54 is the release, 55 the
    // older bind and 86 the newer one.
    return wrote("clipGroup " + std::to_string(c) + " " + std::to_string(i) + " " +
                 std::to_string(d0) + " " + std::to_string(d1) + " " + std::to_string(d2));
  }
  bool pushEventGroupData2(Byte c, Integer i, Word d0, Cardinal d1, Cardinal d2) override {
    return wrote("groupData2 " + std::to_string(c) + " " + std::to_string(i) + " " +
                 std::to_string(d0) + " " + std::to_string(d1) + " " + std::to_string(d2));
  }
  bool pushEventGroupMovePos(Byte c, Integer i, Integer m, TPoint o, Cardinal d0,
                             Cardinal d1) override {
    return wrote("groupMove " + std::to_string(c) + " " + std::to_string(i) + " " +
                 std::to_string(m) + " " + std::to_string(o.x) + " " + std::to_string(o.y) + " " +
                 std::to_string(d0) + " " + std::to_string(d1));
  }
  // "layers 116 2 1,3 128"
  bool pushEventLayersCmd(Byte c, Integer dst, const std::vector<Integer>& list,
                          Integer data) override {
    std::string s = "layers " + std::to_string(c) + " " + std::to_string(dst) + " ";
    // The comma goes before each index but the first, so one index gives "1" and an empty list
    // leaves two spaces in a row.
    for (std::size_t k = 0; k < list.size(); ++k) s += (k > 0 ? "," : "") + std::to_string(list[k]);
    return wrote(s + " " + std::to_string(data));
  }
  // "layersMove 128 1,2 -2 -3 0 -1 0"
  bool pushEventLayersMove(Byte c, const std::vector<Integer>& list, TPoint o, Integer act,
                           Integer mask, bool moveMask) override {
    std::string s = "layersMove " + std::to_string(c) + " ";
    for (std::size_t k = 0; k < list.size(); ++k) s += (k > 0 ? "," : "") + std::to_string(list[k]);
    return wrote(s + " " + std::to_string(o.x) + " " + std::to_string(o.y) + " " +
                 std::to_string(act) + " " + std::to_string(mask) + " " + std::to_string(moveMask));
  }
  // "layersMoveArea 151 1:2,3:1 5 0 1 0 0" (index:target with 151), offset, active, mask, copy
  bool pushEventLayersMoveSelectedArea(Byte c, const std::vector<Integer>& list,
                                       const std::vector<Byte>& targets, TPoint o, Integer act,
                                       Integer mask, bool copy) override {
    std::string s = "layersMoveArea " + std::to_string(c) + " ";
    for (std::size_t k = 0; k < list.size(); ++k) {
      s += (k > 0 ? "," : "") + std::to_string(list[k]);
      // The target list may be shorter than the index list or empty; an index without a target is
      // written alone, as in "1:2,3".
      if (k < targets.size()) s += ":" + std::to_string(targets[k]);
    }
    return wrote(s + " " + std::to_string(o.x) + " " + std::to_string(o.y) + " " +
                 std::to_string(act) + " " + std::to_string(mask) + " " + std::to_string(copy));
  }
  // "layerMoveSelectArea 1 0 5 0 1"
  bool pushEventLayerMoveSelectArea(Integer i, Integer m, TPoint o, bool copy) override {
    return wrote("layerMoveSelectArea " + std::to_string(i) + " " + std::to_string(m) + " " +
                 std::to_string(o.x) + " " + std::to_string(o.y) + " " + std::to_string(copy));
  }
  // "pasteLayers 4 a,b,c 0" (captions, topmost first)
  bool pushEventPasteLayers(Integer dst, const std::vector<CLayerData*>& layers,
                            Integer data) override {
    std::string s = "pasteLayers " + std::to_string(dst) + " ";
    // The captions are read while the event is written, in the order given; the pointers must not
    // be null.
    for (std::size_t k = 0; k < layers.size(); ++k) s += (k > 0 ? "," : "") + layers[k]->Caption();
    return wrote(s + " " + std::to_string(data));
  }
  bool pushEventLayerLink(Byte c, Integer i, Integer d) override {
    return wrote("link " + std::to_string(c) + " " + std::to_string(i) + " " + std::to_string(d));
  }
  bool pushEventLayerLinkMove(Integer i, TPoint o) override {
    return wrote("linkMove " + std::to_string(i) + " " + std::to_string(o.x) + " " +
                 std::to_string(o.y));
  }
  bool pushEventLayerLinkSelectMove(Integer i, Integer m, TPoint o) override {
    return wrote("linkSelectMove " + std::to_string(i) + " " + std::to_string(m) + " " +
                 std::to_string(o.x) + " " + std::to_string(o.y));
  }

 private:
  static std::string num(Single v) {
    // With "%g" a whole number prints without decimals, 4 and not 4.000000, and 10.5 stays 10.5.
    // Only six significant digits are kept, so points that differ beyond them look the same in the
    // log.
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
  }
  static std::string point(TPointF p) { return "(" + num(p.x) + "," + num(p.y) + ")"; }
  static std::string fillHead(Integer i, Cardinal c, TPointF p0, TPointF p1) {
    // The colour is hexadecimal without prefix or leading zeros: 77 becomes "4d" and 0 stays "0".
    // Eight digits and the closing zero fit easily into 16 bytes.
    char b[16];
    std::snprintf(b, sizeof b, "%x", c);
    return std::to_string(i) + " " + b + " " + point(p0) + " " + point(p1) + " ";
  }
  void reso(Integer c, Integer w, Integer h, Integer v) {
    put("resolution " + std::to_string(c) + " " + std::to_string(w) + "x" + std::to_string(h) +
        " " + std::to_string(v));
  }
  static std::string filterHead(Integer g, Integer l, Integer s, Integer c) {
    // The code is the last parameter but is printed right after the group: group 32, layer 1,
    // selection 0, code 87 gives "filter 32/87 1 0".
    return "filter " + std::to_string(g) + "/" + std::to_string(c) + " " + std::to_string(l) + " " +
           std::to_string(s);
  }
  // The 32-bit cells of a record, each as " v".
  static std::string cells(const void* rec, Integer n) {
    std::string s;
    for (Integer i = 0; i < n; ++i) {
      Integer v;
      // Copying the bytes avoids reading the record through a pointer of another type. A cell that
      // holds a floating-point value would therefore appear as the integer with the same bits.
      std::memcpy(&v, static_cast<const Byte*>(rec) + 4 * i, 4);
      s += " " + std::to_string(v);
    }
    return s;
  }
  static void put(std::string s) { recorderLog().push_back(std::move(s)); }
  static bool wrote(std::string s) {
    // A line fails when it starts with the text set in failWrite. The empty case must be tested
    // first, because an empty text matches each line at position 0. The match is by prefix, so
    // "clipping 1" also hits "clipping 10 1". This is decided before put() moves the string away.
    const bool fail = !failWrite.empty() && s.rfind(failWrite, 0) == 0;
    put(std::move(s));
    return !fail;
  }
  TPaper& paper_;
};

// The two values are plain fields, so a test can change them and the document sees the new value
// at its next question.
struct TestSettings final : IPaperSettings {
  Integer undo = 30;
  bool fullPath = false;
  Integer undoMax() const override { return undo; }
  bool titleFullpath() const override { return fullPath; }
};

// The event stroke and the tool stroke are two separate objects, so a test can tell which of them
// the document used.
struct TestOwner final : IPaperOwner {
  bool playing = false;
  eEventType type = evtZVS;
  TStroke legacy, tool;
  bool isEventPlaying() const override { return playing; }
  eEventType eventType() const override { return type; }
  // Inside a const method the member counts as const, while the interface hands out a changeable
  // stroke; the cast bridges that. Writing through the pointer is allowed only if the owner itself
  // was not declared const.
  TStroke* eventStroke() const override { return const_cast<TStroke*>(&legacy); }
  TStroke* toolStroke() const override { return const_cast<TStroke*>(&tool); }
};

// Plays from the start, so attaching one is enough to put a document into replay. There is no play
// stroke until a test sets one, and the version starts at the highest value a Word can hold.
struct TestPlayer final : IPaperPlayer {
  bool playing = true;
  TStroke* stroke = nullptr;
  Word version = 0xFFFF;
  bool isPlaying() const override { return playing; }
  Word fileVersion() const override { return version; }
  TStroke* playStroke() const override { return stroke; }
};

// Installs the spy recorder for the lifetime of the object and clears the log.
struct SpyScope {
  // The hooks member is set up before this body runs, so the log is cleared after the
  // installation.
  SpyScope() { recorderLog().clear(); }
  ScopedHooks hooks{[](platform::Hooks& h) {
    // Each paper that asks gets a recorder of its own, bound to that paper, but they write to the
    // same log; with two documents in a test the lines are mixed in call order.
    h.createPaperRecorder = [](TPaper& p) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<SpyRecorder>(p);
    };
  }};
};

inline std::unique_ptr<TPaper> makePaper(const IPaperSettings* s = nullptr,
                                         IPaperOwner* owner = nullptr) {
  // Without arguments the paper has neither owner nor settings. The picture itself is made later,
  // by eventEditCreate, LayerCreate or changePaperSize.
  return std::make_unique<TPaper>(owner, 64, 64, nullptr, 0, s);
}

// Builds a document from the bottom up. Entries go on top of the stack, or on top of the
// innermost open set; open() starts a set, close() ends the innermost one.
class DocBuilder {
 public:
  DocBuilder(Integer w, Integer h, bool canvasHidden = false, unsigned seed = 1)
      : paper(makePaper()), seed_(seed) {
    // The document starts with one opaque layer of the paper's size at index 0. Filling it here
    // uses up the first random picture, so the first raster() call gets the second.
    paper->eventEditCreate("doc", paper->FlowImage(), w, h, 72, canvasHidden, false);
    fill(0);
  }

  // A raster layer of random pixels; answers its index.
  Integer raster(TLayerMode mode, Byte opacity = 255, bool clipped = false, bool visible = true) {
    // Found before the layer is made, because the new layer changes the count or moves the open
    // set's end.
    const Integer at = insertPoint();
    const sSize s = paper->PaperSize();
    const Integer i = paper->CreateLayer(at, s.x, s.y, mode, opacity, visible);
    // Each fill takes the next picture in turn, so two builders match only if they make their
    // raster layers in the same order.
    fill(i);
    if (clipped) paper->getLayer(i)->ChangeUnderLyrClip(true);
    return i;
  }
  // Starts a set; answers its begin index (its end entry, which carries the mask, is the next
  // one until members arrive).
  Integer open(TLayerMode mode, Byte opacity = 255, bool visible = true, bool clipped = false) {
    CLayerMngr* lm = paper->__getLayerMngr();
    // The manager answers the end entry's index. The set is made fully opaque and the wanted
    // opacity is then put on the end entry, which stands for the whole set.
    const Integer end = lm->InsertLayerSet(insertPoint(), mode, "set", 255, visible);
    CLayerData* e = lm->getLayer(end);
    e->setOpacity(opacity);
    if (clipped) e->ChangeUnderLyrClip(true);
    // The entry is kept and not its index, because each layer added to the set pushes the end
    // further up.
    open_.push_back(e);
    // A new set is empty, so its begin lies directly below its end: an end at 3 gives 2.
    return end - 1;
  }
  // Only forgets the set as a place to insert; the document does not change. There must be an open
  // set, as removing from an empty vector is undefined.
  void close() { open_.pop_back(); }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  // A layer mask over the whole layer: random values, the default outside.
  void mask(Integer i, Byte def) {
    CLayerData& ld = *at(i);
    auto list = std::make_unique<TBlockVCHList>();
    Integer w = ld.Image()->Width(), h = ld.Image()->Height();
    // The seed depends on the layer's index, so masks differ from layer to layer but agree between
    // two builders with the same seed and the same stack.
    Rng r{seed_ * 77 + static_cast<uint32_t>(i)};
    // Each level gets random values of its own and is not reduced from the one above, so reading
    // the wrong level gives different results. The third argument halves with the level: 64, 32,
    // 16.
    for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
      auto m = std::make_unique<CBlockVCH>(w, h, 64 >> k, def);
      // The last two rows and three columns are not written and keep the default value.
      for (Integer y = 0; y < h - 2; ++y)
        for (Integer x = 0; x < w - 3; ++x) m->setPixel(x, y, r() & 0xFF);
      list->push_back(std::move(m));
      // Halved and rounded up, as the document's own levels are: 33, 17, 9.
      w = (w + 1) / 2;
      h = (h + 1) / 2;
    }
    // Written straight into the layer's mask data, without a document command. The list replaces
    // the one before and passes to the layer.
    ld.LayerMaskData()->Masks = std::move(list);
    ld.LayerMaskData()->Enabled = true;
    ld.LayerMaskData()->DefaultValue = def;
  }
  // Random pixels; the n-th raster layer of two builders of one seed gets the same picture.
  void fill(Integer i) {
    CLayerData* ld = at(i);
    // Counts the fills and not the layers, which is what ties a picture to its turn.
    const unsigned n = filled_++;
    // With seed 1 the first picture uses 31 and 3, the second 32 and 4. The last argument runs
    // through 3, 4, 5, 6 and starts again.
    fillSparseLayer(*ld->Image(), seed_ * 31 + n, 3 + n % 4);
    ld->updateMipmapCaches(false);
  }

  std::unique_ptr<TPaper> paper;

 private:
  Integer insertPoint() const {
    // With no open set the new entry goes on top. Otherwise it takes the place of the innermost
    // set's end: with a begin at 1 and an end at 2 it lands at 2 and the end moves to 3, so it is
    // inside.
    return open_.empty() ? paper->getLayerCount() : open_.back()->getIndex();
  }
  unsigned seed_;
  unsigned filled_ = 0;
  // Borrowed pointers, innermost set last. The document owns the entries, so an open set must not
  // be removed while it is listed here.
  std::vector<CLayerData*> open_;
};

// One undo (redo) step of the document with its active layer; whether it ran.
inline bool undoOnce(TPaper& p) {
  // The command takes these by reference and may change them. They are dropped on return, so a
  // test reads the outcome from the paper itself.
  Integer idx = p.ActiveLayer();
  TRect r{};
  udUpdateType ut = 0;
  return p.eventLayerUndo(p.FlowImage(), idx, r, ut);
}
// Works only while the undo manager still holds a step that was taken back.
inline bool redoOnce(TPaper& p) {
  Integer idx = p.ActiveLayer();
  TRect r{};
  udUpdateType ut = 0;
  return p.eventLayerRedo(p.FlowImage(), idx, r, ut);
}

inline bool sameImage(const TMTC& a, const TMTC& b, Integer* fx = nullptr, Integer* fy = nullptr) {
  // Sizes are compared first, so the loops cannot read outside the smaller image. On this way out
  // fx and fy are not touched, which tells a size mismatch from a differing pixel.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      if (a.getColor(x, y) != b.getColor(x, y)) {
        // The search runs row by row, so this is the topmost difference and, in its row, the
        // leftmost. Either pointer may be null.
        if (fx) *fx = x;
        if (fy) *fy = y;
        return false;
      }
  return true;
}

// The coordinates start at -1 and stay so when the sizes differ; the message then shows pixel (0,
// 0), because a negative position cannot be read. The arguments are evaluated again for the
// message, so they should have no side effects. The loop makes the macro a single statement that
// needs its semicolon.
#define EXPECT_SAME_IMAGE(a, b)                                             \
  do {                                                                      \
    Integer fx = -1, fy = -1;                                               \
    EXPECT_TRUE(::vg::test::sameImage(a, b, &fx, &fy))                      \
        << "first difference at (" << fx << ", " << fy << "): " << std::hex \
        << (a).getColor(std::max(fx, 0), std::max(fy, 0)) << " vs "         \
        << (b).getColor(std::max(fx, 0), std::max(fy, 0));                  \
  } while (0)

// Runs `act` on this thread while another holds the document's composite lock for a while, as
// the merge thread's walk does; answers whether `changed` already saw the change just before
// that thread let go (a change made under a running walk).
inline bool changedUnderARunningComposite(TPaper& p, const std::function<void()>& act,
                                          const std::function<bool()>& changed) {
  std::atomic<bool> held{false}, seen{false};
  std::thread walk([&] {
    // The lock is held until this thread ends, so a well-behaved action has to wait until after
    // the look at the change.
    const std::lock_guard<std::recursive_mutex> lock(p.CompositeLock());
    held = true;
    // Gives the calling thread time to start the action and, if it does not respect the lock, to
    // make its change before it is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Runs on the walking thread while the action may be under way on the other, with the lock
    // still held.
    seen = changed();
  });
  while (!held) std::this_thread::yield();
  // Starts only once the lock is known to be held; an action that takes the lock itself therefore
  // blocks here until the other thread lets go.
  act();
  // The answer is complete only after the join, which also ends the use of the local variables the
  // thread has captured by reference.
  walk.join();
  return seen;
}

}  // namespace test
}  // namespace vg
