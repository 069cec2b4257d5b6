// The layer packets (group 4): every writer's bytes, whether status goes first and whether the
// target is named again afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "core/exUtils.h"
#include "eventFixtures.h"
#include "core/TrueCnvs.h"
#include "core/patObj.h"
#include "events/eventRecorder.h"
#include "layers/layerData.h"
#include "layers/layerHeader.h"

namespace vg {
namespace {

using test::RecorderFixture;
using B = std::vector<Byte>;

// The index 0x0102 has two different bytes, so a swapped byte order would show up in the payload.
// Flag rows start from 0x0010 and turn one bit on or off: visible gives 0x11, transparency lock
// 0x12, clipping 0x14, and dither off leaves 0.
const SEvLayerAttr kAttr{0x0102, 3, 200, 0x0010};  // dither on, visible off
// The rasterize row writes these values unchanged. The dither row passes its own 5 and 0x01020304,
// which take the place of 77 and 0xA1B2C3D4 in the packet, while the 1 between them still comes
// from here.
const SEvLayerAttrEx kAttrEx{kAttr, 77, 1, 0xA1B2C3D4, 0, 0};

// One row of the table: a call on the recorder and what it must leave behind. `write` returns the
// writer's own result, and `hdr` and `payload` are compared with the last packet written, since
// status packets may come before it.
struct WriterCase {
  const char* name;
  std::function<bool(CEventRecorder&)> write;
  SEventHdr hdr;
  B payload;
  // When false, the writer's packet must be the only one. When true, at least one status packet
  // has to precede it, with {0, 9} directly before it.
  bool status;     // basic status written first
  // Checked through `enbTrgtObj`: the bit is set before the call, and a row with true here expects
  // the writer to have cleared it.
  bool retargets;  // the target status is due again afterwards
};

// Low byte first: 0x0102 becomes 02 01. The Byte casts drop the higher bits, so only the low 16
// bits of the argument count.
B le16(unsigned v) { return {Byte(v), Byte(v >> 8)}; }
// Signed values are passed as Cardinal(-3), which wraps to 0xFFFFFFFD and gives FD FF FF FF, the
// two's complement bytes expected for a negative offset.
B le32(Cardinal v) { return {Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)}; }
// Joins the parts in order without padding, so every gap in a packet has to be spelled out with
// `zeros`. A braced part such as {2, 128} is a list of two bytes, not a count and a fill value.
B cat(std::initializer_list<B> parts) {
  B out;
  for (const B& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The parentheses matter: B(n, 0) makes n zero bytes, while braces would make a list holding the
// two values n and 0.
B zeros(std::size_t n) { return B(n, 0); }
// The six bytes shared by the attribute rows: index, mode, opacity, flags. The index is fixed to
// the one in `kAttr`, so a change there has to be made here too.
B attrBytes(Byte mode, Byte opacity, Word flags) {
  return cat({le16(0x0102), {mode, opacity}, le16(flags)});
}

// The corners of a transform: (1, 2), (3, 2), (3, 4), (1, 4) and their bytes.
const TPointF kQuad[4] = {{1, 2}, {3, 2}, {3, 4}, {1, 4}};
// The same points as IEEE single floats, x before y: 0x3F800000 is 1, 0x40000000 is 2, 0x40400000
// is 3 and 0x40800000 is 4. Four points of two floats take 32 bytes.
const B kQuadBytes = cat({le32(0x3F800000), le32(0x40000000), le32(0x40400000), le32(0x40000000),
                          le32(0x40400000), le32(0x40800000), le32(0x3F800000), le32(0x40800000)});

// Builds the table that `EveryWriterWritesItsPacket` runs through. The expected bytes are written
// out by hand, apart from the enum constants, so they don't depend on the recorder's own packet
// structures. The lambdas are called after this function has returned, so they must capture `ofs`
// and `data` by value; a reference would dangle.
std::vector<WriterCase> writerCases() {
  // One negative and one positive coordinate, so the move rows cover sign handling as well as the
  // order of x and y.
  const TPoint ofs{-3, 9};
  // Only the first four bytes are given a value below. The "layers opacity" row expects them as 44
  // 33 22 11, followed by four zero bytes.
  LDATA data{};
  data.all = 0x11223344;
  return {
      {"create",
       [](auto& r) { return r.pushEventLayerCreate(0, 5, 640, 480, 2, 128, true, false); },
       {4, 0},
       cat({le16(5), le32(640), le32(480), {2, 128}, le16(1)}),
       true,
       true},
      {"create fast",
       [](auto& r) { return r.pushEventLayerCreate(176, 1, 2, 3, 0, 255, false, true); },
       {4, 176},
       cat({le16(1), le32(2), le32(3), {0, 255}, le16(2)}),
       true,
       true},
      {"create named",
       [](auto& r) {
         // Name lengths count bytes and include the terminator: "Ab" is three two-byte units,
         // hence 6. An empty name still takes 2 bytes in the next row. The two bools become bits 1
         // and 2 of the flags word, so both together give 3.
         return r.pushEventLayerCreateEx(14, 2, 10, 20, 4, 99, 0x00FF8040, u"Ab", true, true);
       },
       {4, 14},
       cat({le16(2),
            le32(10),
            le32(20),
            zeros(8),
            {4, 99},
            le16(3),
            le32(0x00FF8040),
            zeros(14),
            le16(6),
            {'A', 0, 'b', 0, 0, 0}}),
       true,
       true},
      {"create named fast, empty name",
       [](auto& r) { return r.pushEventLayerCreateEx(177, 0, 1, 1, 0, 0, 0, u"", false, false); },
       {4, 177},
       cat({le16(0), le32(1), le32(1), zeros(30), le16(2), zeros(2)}),
       true,
       true},
      {"mode",
       [](auto& r) { return r.pushEventLayerMode(kAttr, 9); },
       {4, 16},
       attrBytes(9, 200, 0x10),
       true,
       false},
      {"opacity",
       [](auto& r) { return r.pushEventLayerTrans(kAttr, 64); },
       {4, 17},
       attrBytes(3, 64, 0x10),
       true,
       false},
      {"visible",
       [](auto& r) { return r.pushEventLayerVisible(kAttr, true); },
       {4, 18},
       attrBytes(3, 200, 0x11),
       true,
       true},
      {"transparency lock",
       [](auto& r) { return r.pushEventLayerMaskProtected(kAttr, true); },
       {4, 20},
       attrBytes(3, 200, 0x12),
       true,
       false},
      {"clipping on",
       [](auto& r) { return r.pushEventLayerClipping(kAttr, true); },
       {4, 52},
       attrBytes(3, 200, 0x14),
       true,
       true},
      {"clipping off",
       [](auto& r) { return r.pushEventLayerClipping(kAttr, false); },
       {4, 53},
       attrBytes(3, 200, 0x10),
       true,
       true},
      {"dither",
       [](auto& r) { return r.pushEventLayerDither(kAttrEx, false, 5, 0x01020304); },
       {4, 21},
       cat({attrBytes(3, 200, 0), {5, 1}, le32(0x01020304), zeros(6)}),
       true,
       false},
      {"rasterize text",
       [](auto& r) { return r.pushEventLayerRasterizeText(kAttrEx); },
       {4, 70},
       cat({attrBytes(3, 200, 0x10), {77, 1}, le32(0xA1B2C3D4), zeros(6)}),
       true,
       false},
      {"delete",
       [](auto& r) { return r.pushEventLayerCmd(4, 4, 1); },
       {4, 1},
       cat({le16(4), le16(4)}),
       true,
       true},
      {"clear",
       [](auto& r) { return r.pushEventLayerCmd(4, 4, 2); },
       {4, 2},
       cat({le16(4), le16(4)}),
       true,
       false},
      {"order",
       [](auto& r) { return r.pushEventLayerCmd(1, 3, 4); },
       {4, 4},
       cat({le16(1), le16(3)}),
       true,
       true},
      {"clear with mask",
       [](auto& r) { return r.pushEventLayerCmd(7, 7, 143); },
       {4, 143},
       cat({le16(7), le16(7)}),
       true,
       false},
      {"rotate",
       [](auto& r) { return r.pushEventLayerCmdEx(2, 2, 0x40490FDB, 1, 38); },
       {4, 38},
       cat({le16(2), le16(2), le32(0x40490FDB), le32(1)}),
       true,
       false},
      {"merge below",
       [](auto& r) { return r.pushEventLayerCmdEx(3, 2, 0, 0, 85); },
       {4, 85},
       cat({le16(3), le16(2), zeros(8)}),
       true,
       true},
      {"layers opacity",
       [data](auto& r) {
         // The list's length goes into the second word, here 3, and the indices themselves follow
         // the fixed part as words, 0x1234 as 34 12.
         return r.pushEventLayersCmd(116, 1, {1, 2, 0x1234}, data);
       },
       {4, 116},
       cat({le16(1), le16(3), le32(0x11223344), zeros(4), le16(1), le16(2), le16(0x1234)}),
       true,
       false},
      {"move",
       [](auto& r) { return r.pushEventLayerMove(2, -1, 7); },
       {4, 6},
       cat({le16(2), zeros(2), le32(Cardinal(-1)), le32(7)}),
       true,
       false},
      {"move ex",
       [](auto& r) { return r.pushEventLayerMoveEx(2, 1, 5, 6, 3); },
       {4, 7},
       cat({le16(2), {1, 3}, le32(5), le32(6)}),
       true,
       false},
      {"move to",
       [](auto& r) { return r.pushEventLayerMoveEx2(2, 5, 6, true); },
       {4, 73},
       cat({le16(2), {1, 0}, le32(5), le32(6)}),
       true,
       false},
      {"select move",
       [ofs](auto& r) { return r.pushEventLayerSelectMove(1, 2, ofs); },
       {4, 12},
       cat({le16(1), le16(2), le32(Cardinal(-3)), le32(9), zeros(8)}),
       true,
       false},
      {"select move ex",
       [ofs](auto& r) { return r.pushEventLayerSelectMoveEx(1, 2, 0x0305, ofs); },
       {4, 13},
       cat({le16(1), le16(2), le32(Cardinal(-3)), le32(9), le16(0x0305), zeros(6)}),
       true,
       false},
      {"move select area",
       [ofs](auto& r) { return r.pushEventLayerMoveSelectArea(1, 2, ofs, true); },
       {4, 96},
       cat({le16(1), le16(2), le32(Cardinal(-3)), le32(9), le32(1), zeros(4)}),
       true,
       false},
      {"layers move with selection",
       [ofs](auto& r) {
         // The arguments 3 and 2 fill the first two words, and the later word 2 is the number of
         // listed layers. The final bool takes four bytes, so the next row, which passes false,
         // shows eight zeros where this one has le32(1) and zeros(4).
         return r.pushEventLayersMove(129, {1, 3}, {}, ofs, 3, 2, true);
       },
       {4, 129},
       cat({le16(3), le16(2), le32(Cardinal(-3)), le32(9), le16(2), le32(1), zeros(4), le16(1),
            le16(3)}),
       true,
       false},
      {"layers move area",
       [ofs](auto& r) {
         return r.pushEventLayersMove(130, {0, 2}, {}, ofs, 2, 1, false);
       },
       {4, 130},
       cat({le16(2), le16(1), le32(Cardinal(-3)), le32(9), le16(2), zeros(8), le16(0), le16(2)}),
       true,
       false},
      {"layers move area with targets",
       [ofs](auto& r) {
         // With a target list each entry grows from two bytes to four: the layer index, then its
         // target from the second list. {0, 2} and {2, 1} are therefore interleaved as 0, 2, 2, 1
         // and not written one list after the other.
         return r.pushEventLayersMove(151, {0, 2}, {2, 1}, ofs, 2, 1, true);
       },
       {4, 151},
       cat({le16(2),
            le16(1),
            le32(Cardinal(-3)),
            le32(9),
            le16(2),
            le32(1),
            zeros(4),
            le16(0),
            {2, 0},
            le16(2),
            {1, 0}}),
       true,
       false},
      {"link",
       [](auto& r) { return r.pushEventLayerLink(64, 1, 2); },
       {4, 64},
       cat({le16(1), le16(2)}),
       false,
       false},
      {"unlink",
       [](auto& r) { return r.pushEventLayerLink(65, 2, 1); },
       {4, 65},
       cat({le16(2), le16(1)}),
       false,
       false},
      {"link move",
       [ofs](auto& r) { return r.pushEventLayerLinkMove(3, ofs); },
       {4, 66},
       cat({le16(3), zeros(2), le32(Cardinal(-3)), le32(9)}),
       true,
       false},
      {"link select move",
       [ofs](auto& r) { return r.pushEventLayerLinkSelectMove(3, 1, ofs); },
       {4, 67},
       cat({le16(3), le16(1), le32(Cardinal(-3)), le32(9), zeros(8)}),
       true,
       false},
      {"clipping group bind",
       [](auto& r) { return r.pushEventLayerClippingGroupData(86, 2, 7, 8, 9); },
       {4, 86},
       cat({le16(2), le16(7), le32(8), le32(9)}),
       true,
       false},
      {"name",
       [](auto& r) { return r.pushEventObjName(4, 26, 3, u"xyz"); },
       {4, 26},
       cat({le16(3), le16(8), {'x', 0, 'y', 0, 'z', 0, 0, 0}}),
       true,
       false},
      {"empty name",
       [](auto& r) { return r.pushEventObjName(4, 26, 3, u""); },
       {4, 26},
       cat({le16(3), le16(2), zeros(2)}),
       true,
       false},
      {"layers visible",
       [](auto& r) {
         // Each flag becomes one byte, so three flags make an odd payload of 2 + 2 + 3 = 7 bytes
         // with no padding at the end.
         const bool t[3] = {true, false, true};
         return r.pushEventLayersVisible(true, t, 3);
       },
       {4, 81},
       cat({le16(1), le16(3), {1, 0, 1}}),
       true,
       false},
      {"properties without a name",
       [](auto& r) {
         // The mask 0x0006 lacks bit 0, the one the next row sets to get its name written. The
         // other values go out in both rows, whichever bits the mask has.
         TLayerOptionValue v;
         v.Crop = true;
         v.LayerMode = LM_SCR;
         v.Opaque = 40;
         v.Dither = true;
         v.DitherDensity = 9;
         v.SheetColor = {lscCustomRGB, 0x00ABCDEF};
         // Positions are stored in 16 bits here, unlike the 32-bit offsets of the move packets: -2
         // becomes 0xFFFE.
         v.X = -2;
         v.Y = 300;
         // Must not reach the packet: the length word is 0 and no name bytes follow, not even a
         // terminator.
         v.Name = "ignored";
         v.Locked = true;
         return r.pushEventLayerProperties(3, v, 0x0006);
       },
       {4, 160},
       cat({le16(3),
            le16(6),
            {1, Byte(LM_SCR), 40, 1, 9, Byte(lscCustomRGB)},
            le32(0x00ABCDEF),
            le16(0xFFFE),
            le16(300),
            le16(0),
            {1, 0}}),
       false,
       false},
      {"properties with a name",
       [](auto& r) {
         // Apart from the name, this row pins the defaults of the option value: opacity and dither
         // density 255, the rest zero. The second le32(0) covers X and Y, two bytes each. "N" is
         // stored as two-byte units with a terminator, which makes 4 bytes.
         TLayerOptionValue v;
         v.Name = "N";
         return r.pushEventLayerProperties(1, v, 0x0001);
       },
       {4, 160},
       cat({le16(1),
            le16(1),
            {0, 0, 255, 0, 255, 0},
            le32(0),
            le32(0),
            le16(4),
            {0, 0},
            {'N', 0, 0, 0}}),
       false,
       false},
      {"set",
       [](auto& r) { return r.pushEventLayersetCreate(4, LM_PASSTHROUGH, u"S"); },
       {7, 1},
       cat({le16(4),
            zeros(16),
            {Byte(LM_PASSTHROUGH)},
            zeros(19),
            le16(0),
            le16(4),
            {'S', 0, 0, 0}}),
       true,
       true},
      {"set from three layers",
       [](auto& r) {
         // The word before the name length holds the number of layers, 3 here and 0 in the plain
         // "set" row. The empty name still contributes its two-byte terminator, and the indices
         // come after it. Unlike the plain set, this one leaves the target status valid.
         return r.pushEventLayersetCreateFromLayers(2, LM_STD, u"", {5, 1, 0x0203});
       },
       {7, 16},
       cat({le16(2),
            zeros(16),
            {Byte(LM_STD)},
            zeros(19),
            le16(3),
            le16(2),
            zeros(2),
            le16(5),
            le16(1),
            le16(0x0203)}),
       true,
       false},
      {"set moved",
       [](auto& r) { return r.pushEventLayersetInsert(6, 2); },
       {7, 2},
       cat({le16(6), le16(2), zeros(8)}),
       true,
       true},
      {"set deleted",
       [](auto& r) { return r.pushEventLayersetDelete(6); },
       {7, 3},
       cat({le16(6), zeros(10)}),
       true,
       true},
      {"set merged",
       [](auto& r) { return r.pushEventLayersetMerge(6, 0x90000); },
       {7, 4},
       cat({le16(6), le16(0), le32(0x90000), zeros(4)}),
       true,
       true},
      {"set duplicated",
       [](auto& r) { return r.pushEventLayersetDuplicate(6, true); },
       {7, 5},
       cat({le16(6), le16(0), le32(1), zeros(4)}),
       true,
       true},
      {"mask",
       [](auto& r) { return r.pushEventLayerMaskCreate(3, 1); },
       {8, 1},
       cat({le16(3), le16(0), {1, 0}}),
       true,
       false},
      {"mask from selection",
       [](auto& r) { return r.pushEventLayerMaskCreateFromSelection(3, 2, 0); },
       {8, 2},
       cat({le16(3), le16(2), {0, 0}}),
       true,
       false},
      {"mask from transparency",
       [](auto& r) { return r.pushEventLayerMaskCreateFromTransparency(3, 1); },
       {8, 3},
       cat({le16(3), le16(0), {1, 0}}),
       true,
       false},
      {"mask deleted",
       [](auto& r) { return r.pushEventLayerMaskDelete(3); },
       {8, 4},
       cat({le16(3), zeros(6)}),
       true,
       false},
      {"mask applied",
       [](auto& r) { return r.pushEventLayerMaskMerge(3); },
       {8, 5},
       cat({le16(3), zeros(6)}),
       true,
       false},
      {"mask linked",
       [](auto& r) { return r.pushEventLayerMaskLink(3, true); },
       {8, 6},
       cat({le16(3), le16(1), zeros(4)}),
       true,
       false},
      {"mask disabled",
       [](auto& r) { return r.pushEventLayerMaskEnable(3, false); },
       {8, 7},
       cat({le16(3), le16(0), zeros(4)}),
       true,
       false},
      {"mask filled",
       [](auto& r) { return r.pushEventLayerMaskFillAll(3, 200); },
       {8, 8},
       cat({le16(3), le16(200), zeros(4)}),
       true,
       false},
      {"mask moved without the selection",
       [](auto& r) { return r.pushEventLayerMaskMove(3, 1, -4, 5, false); },
       {8, 16},
       cat({le16(3), le16(1), le32(Cardinal(-4)), le32(5), le32(0), zeros(4)}),
       true,
       false},
      {"image without name or header",
       [](auto& r) {
         // Two pixels of 32 bits give 2 * 1 * 4 = 8 bytes. That number appears twice: first as the
         // size of everything variable, then as the size of the pixels alone, which are equal when
         // there is neither header nor name.
         TMTC img(2, 1);
         *static_cast<Cardinal*>(img.seek(0, 0)) = 0x11223344;
         *static_cast<Cardinal*>(img.seek(1, 0)) = 0x55667788;
         // A null name is not the same as an empty one: its length is 0 and no terminator is
         // written. The null header leaves the byte after the 32 at 0.
         return r.pushEventImage(7, img, nullptr, nullptr, 4);
       },
       {12, 4},
       cat({le16(7),
            le32(2),
            le32(1),
            {32, 0},
            le32(8),
            le16(0),
            le32(8),
            le32(0x11223344),
            le32(0x55667788)}),
       true,
       true},
      {"image with header and name",
       [](auto& r) {
         TMTC img(1, 1);
         *static_cast<Cardinal*>(img.seek(0, 0)) = 0xAABBCCDD;
         // Zeroed so that the 68 bytes after `index` have known values; the packet carries the
         // whole 72-byte header.
         SZlyHeader h{};
         h.index = 0x01020304;
         const std::u16string name = u"P";
         // The variable part runs header, name, pixels: 72 + 4 + 4 = 80 bytes. The name length 4
         // and the pixel size 4 are also stored separately ahead of it.
         return r.pushEventImage(1, img, &h, &name, 3);
       },
       {12, 3},
       cat({le16(1),
            le32(1),
            le32(1),
            {32, 1},
            le32(72 + 4 + 4),
            le16(4),
            le32(4),
            le32(0x01020304),
            zeros(68),
            {'P', 0, 0, 0},
            le32(0xAABBCCDD)}),
       true,
       true},
      {"move text",
       [](auto& r) { return r.pushEventLayerMoveText(3, 5, -2); },
       {4, 69},
       cat({le16(3), le32(5), le32(Cardinal(-2)), zeros(4)}),
       false,
       false},
      {"free transform of a layer",
       [](auto& r) { return r.pushEventFreeTransformEx(2, 2, true, 0, 2, 100, 3, kQuad, 4, 80); },
       {4, 80},
       cat({le16(2), {2, 1, 0, 2, 100, 3}, le16(4), zeros(4), kQuadBytes}),
       true,
       false},
      {"free transform of the selection",
       [](auto& r) { return r.pushEventFreeTransformEx(1, 2, false, 1, 2, 0, 3, kQuad, 4, 33); },
       {10, 33},
       cat({le16(1), {2, 0, 1, 2, 0, 3}, le16(4), zeros(4), kQuadBytes}),
       true,
       false},
      {"free transform of several layers",
       [](auto& r) {
         // The first word of the packet is the separate argument 2, not an entry of the list. The
         // word 4 counts the corners and the word 2 after it the layers; the indices stand before
         // the corners, which are laid out as in the single-layer packets.
         return r.pushEventSelectedLayersTransform(2, {1, 2}, 2, false, 2, 2, 50, 3, kQuad, 4);
       },
       {4, 131},
       cat({le16(2),
            {2, 0, 2, 2, 50, 3},
            le16(4),
            le16(2),
            zeros(2),
            le16(1),
            le16(2),
            kQuadBytes}),
       true,
       false},
  };
}

// Runs each row on a recorder of its own, so flags cleared by one writer cannot affect the next
// row.
TEST(EventRecorderLayer, EveryWriterWritesItsPacket) {
  for (const WriterCase& c : writerCases()) {
    SCOPED_TRACE(c.name);
    RecorderFixture f;
    // Status is written up front to set the target bit. Without this the last check could not tell
    // a writer that clears the bit from one that never touched it.
    ASSERT_TRUE(f.rec.writeBasicStatus());
    ASSERT_TRUE(f.rec.evEnbStat.has(enbTrgtObj));
    // Taken after the first status, so `since(mark)` yields just the packets of the writer under
    // test, including any status it writes itself.
    const Cardinal mark = f.rec.curLength;
    const Cardinal events = f.rec.eventCnt;
    ASSERT_TRUE(c.write(f.rec));
    const auto ps = f.since(mark);
    ASSERT_FALSE(ps.empty());
    EXPECT_EQ(ps.back().hdr, c.hdr);
    EXPECT_EQ(ps.back().payload, c.payload);
    // Exactly one more, even for rows where status packets were written too: those don't count as
    // events.
    EXPECT_EQ(f.rec.eventCnt, events + 1);
    if (c.status) {
      // Has to be an assertion that stops the test, because the next line indexes size() - 2,
      // which would wrap around for a single packet.
      ASSERT_GE(ps.size(), 2u);
      EXPECT_EQ(ps[ps.size() - 2].hdr, (SEventHdr{0, 9})) << "the target goes last of the status";
    } else {
      EXPECT_EQ(ps.size(), 1u);
    }
    // The bit stays set after writers that keep the target, such as "mode", and is cleared by
    // those that call for a new target status, such as "delete".
    EXPECT_EQ(f.rec.evEnbStat.has(enbTrgtObj), !c.retargets);
  }
}

// The mask 0x200 makes the writer add a second packet for the pattern, which the table above
// cannot express because it compares only the last one.
TEST(EventRecorderLayer, PropertiesWithAToneAreClosedByThePattern) {
  RecorderFixture f;
  ASSERT_TRUE(f.rec.writeBasicStatus());
  const Cardinal mark = f.rec.curLength;
  const Cardinal events = f.rec.eventCnt;
  TLayerOptionValue v;
  v.Pattern = std::make_unique<CPat8>(4, 4, 1);
  v.Pattern->enable = true;
  ASSERT_TRUE(f.rec.pushEventLayerProperties(2, v, 0x200));
  const auto ps = f.since(mark);
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0].hdr, (SEventHdr{4, 160}));
  // Order matters: the properties come first and the pattern packet closes them.
  EXPECT_EQ(ps[1].hdr, (SEventHdr{0, 38}));
  // The two packets together count as one event.
  EXPECT_EQ(f.rec.eventCnt, events + 1);
  // Without the pattern nothing is written.
  v.Pattern.reset();
  // Same mask, but now there is no pattern to send, so the call must fail as a whole instead of
  // leaving a properties packet without its closing one.
  EXPECT_FALSE(f.rec.pushEventLayerProperties(2, v, 0x200));
  EXPECT_EQ(f.rec.eventCnt, events + 1);
}

// Several of these codes are valid for a neighbouring writer: 6 belongs to `pushEventLayerMove`,
// 14 to the named create, 0 to the plain create, 66 to the link move and 53 to clipping off. Each
// writer has to refuse them itself.
TEST(EventRecorderLayer, CodesOutsideAWritersListWriteNothing) {
  RecorderFixture f;
  ASSERT_TRUE(f.rec.writeBasicStatus());
  const Cardinal mark = f.rec.curLength;
  LDATA data{};
  EXPECT_FALSE(f.rec.pushEventLayerCmd(0, 0, 6));
  EXPECT_FALSE(f.rec.pushEventLayerCmd(0, 0, 10));
  EXPECT_FALSE(f.rec.pushEventLayerCmdEx(0, 0, 0, 0, 1));
  EXPECT_FALSE(f.rec.pushEventLayersCmd(119, 0, {0}, data));
  EXPECT_FALSE(f.rec.pushEventLayerCreate(14, 0, 1, 1, 0, 0, true, false));
  EXPECT_FALSE(f.rec.pushEventLayerCreateEx(0, 0, 1, 1, 0, 0, 0, u"a", true, false));
  EXPECT_FALSE(f.rec.pushEventLayerLink(66, 0, 1));
  EXPECT_FALSE(f.rec.pushEventLayerClippingGroupData(53, 0, 0, 0, 0));
  // Null flags with a count of 2 must be refused rather than read.
  EXPECT_FALSE(f.rec.pushEventLayersVisible(true, nullptr, 2));
  EXPECT_FALSE(f.rec.pushEventFreeTransformEx(0, 2, false, 0, 2, 100, 3, kQuad, 4, 32));
  // A name whose byte length does not fit its Word.
  EXPECT_FALSE(f.rec.pushEventObjName(4, 26, 0, std::u16string(0x8000, u'a')));
  // One check covers all the calls above, status packets included: a refused call must not leave
  // even those behind. The long name fails because 0x8000 units of two bytes are 0x10000 bytes,
  // one more than a Word holds, before the terminator is added.
  EXPECT_EQ(f.rec.curLength, mark);
}

}  // namespace
}  // namespace vg
