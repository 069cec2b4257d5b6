// Value records: one attribute of a layer (or the paper colour of the document), saved at push
// time and exchanged with the current value on every restore.
#include <algorithm>
#include <cstring>
#include <new>

#include "document/undoMngrEx.h"
#include "layers/layerMngr.h"
#include "layers/maskMngr.h"

namespace vg {

namespace {

// Property bits of udcnValueLayerProperties.
enum : Integer {
  kPropCaption = 0x1,
  kPropMode = 0x2,
  kPropOpaque = 0x4,
  kPropDither = 0x8,
  kPropSheetColor = 0x10,
  kPropPosition = 0x20,  // only for a move that changed the layer in place
  kPropLocked = 0x80,
  kPropEffectPattern = 0x100,
  kPropPattern = 0x200,
};

// Reads a string pointer that travels as an integer parameter, as p0 and p1 do for a name record.
// Zero gives a null pointer, which makeValueData replaces with an empty string.
const char* asString(Int64 v) {
  return reinterpret_cast<const char*>(static_cast<std::intptr_t>(v));
}

// The layer's current value of every property named by bits.
std::unique_ptr<TLayerOptionValue> saveProperties(const CLayerData* ld, Integer bits) {
  auto o = std::make_unique<TLayerOptionValue>();
  // These neutral values stay in each field whose bit is clear. exchangeProperties tests the same
  // bits, so they never reach the layer.
  o->LayerMode = TLayerMode(0);
  o->Opaque = 0;
  o->DitherDensity = 0;
  if ((bits & kPropMode) != 0) o->LayerMode = ld->mode();
  if ((bits & kPropOpaque) != 0) o->Opaque = ld->Opacity();
  if ((bits & kPropDither) != 0) {
    o->Dither = ld->ditherEnable();
    o->DitherDensity = ld->Dither();
  }
  if ((bits & kPropSheetColor) != 0) o->SheetColor = ld->SheetColorInfo();
  if ((bits & kPropLocked) != 0) o->Locked = ld->Locked();
  if ((bits & kPropEffectPattern) != 0) o->EffectPattern = ld->EffectTone();
  // With the bit set but no pattern on the layer, Pattern stays null, and that null is itself the
  // saved value: restoring it hands SetTone a null pattern.
  if ((bits & kPropPattern) != 0 && ld->Tone() != nullptr)
    o->Pattern = std::make_unique<CPat8>(ld->Tone());
  return o;
}

// Swaps each property named in bits between the layer and o, reading the current value before it
// is overwritten, so the same call serves undo and redo. With bits 0x4, a layer at opacity 200 and
// o.Opaque 128, the layer gets 128 and o keeps 200 for the next step.
void exchangeProperties(CLayerMngr* lm, CLayerData* ld, TLayerOptionValue& o, Integer bits) {
  if ((bits & kPropMode) != 0) {
    const TLayerMode m = ld->mode();
    if (lm != nullptr) lm->SetLayerMode(ld->getIndex(), o.LayerMode);
    o.LayerMode = m;
  }
  if ((bits & kPropOpaque) != 0) {
    const Byte v = ld->Opacity();
    ld->setOpacity(o.Opaque);
    o.Opaque = v;
  }
  if ((bits & kPropDither) != 0) {
    const bool on = ld->ditherEnable();
    const Byte density = ld->Dither();
    ld->setDitherEnable(o.Dither);
    ld->setDither(o.DitherDensity);
    o.Dither = on;
    o.DitherDensity = density;
  }
  if ((bits & kPropSheetColor) != 0) {
    const TLayerSheetColorInfo c = ld->SheetColorInfo();
    ld->SetSheetColor(o.SheetColor.SheetColor, o.SheetColor.CustomSheetColor);
    o.SheetColor = c;
  }
  if ((bits & kPropLocked) != 0) {
    const bool v = ld->Locked();
    ld->setLocked(o.Locked);
    o.Locked = v;
  }
  if ((bits & kPropEffectPattern) != 0) {
    const bool v = ld->EffectTone();
    ld->SetEffectTone(o.EffectPattern);
    o.EffectPattern = v;
  }
  // The saved pattern is moved into the layer and what SetTone hands back becomes the saved one,
  // so no copy is made here.
  if ((bits & kPropPattern) != 0) o.Pattern = ld->SetTone(std::move(o.Pattern));
}

// The caption and the buffer's string change places; the buffer grows when it must.
void exchangeCaption(CLayerData* ld, TUndoObject& buf) {
  const std::string was = ld->Caption();
  std::string_view saved;
  // An empty handle stands for an empty caption. strnlen stops at the end of the block, so a
  // buffer without a terminator is not read past its size.
  if (buf)
    saved = std::string_view(static_cast<const char*>(buf.get()),
                             strnlen(static_cast<const char*>(buf.get()), buf.blockSize()));
  ld->setCaption(std::string(saved));
  // The extra byte is the terminator: a block of 6 bytes holds "Layer", but "Background" needs 11
  // and gets a new block. A block that is large enough is reused, so its size may exceed the
  // string.
  if (!buf || buf.blockSize() < was.size() + 1) {
    TUndoObject grown = TUndoObject::copyOf(was.c_str(), was.size() + 1);
    buf.free();
    buf = grown;
  } else {
    std::memcpy(buf.get(), was.c_str(), was.size() + 1);
  }
}

}  // namespace

// Builds the record from the layer's present value, so it has to run before the change. Slot 0
// takes that value, while slots 1 and 2 start as p0 and p1, whose meaning depends on cn. For a
// plain value p0 is the new one: opacity 255 changed to 128 is kept as 255 and 128. The result is
// null without a layer or for a command not handled here.
PUndoData CUndoMngrEx::makeValueData(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64,
                                     Int64, TUndoObject ptr) {
  CLayerData* ld = obj.as<CLayerData>();
  // The colour belongs to the document, but a record carries a layer id, so the active layer lends
  // its own. Without an active layer there is no record.
  if (cn == udcnValuePaperColor) {
    if (ownerPaper == nullptr || ownerObj == nullptr) return nullptr;
    const Integer act = ownerObj->getCurIndex();
    ld = ownerObj->chkIndex(act) ? ownerObj->getLayer(act) : nullptr;
  }
  if (ld == nullptr) return nullptr;
  auto rec = std::make_unique<CUndoData>(ld->getUniqueID());
  LDATA64 v0{}, v1 = slotOf(p0), v2 = slotOf(p1), v3{};
  switch (cn) {
    case udcnValuePaperColor:
      v0.all = ownerPaper->canvasColor();
      rec->dataObj = TUndoObject::of(ownerPaper);
      break;
    case udcnValueLayerTrans:
    case udcnValueLayerGroupTrans:
      v0.all = ld->Opacity();
      break;
    case udcnValueLayerDither:
      // The switch goes in byte 0 and the density in byte 1. p0 must be packed the same way,
      // because the swap in applyValue later brings it into slot 0.
      v0.b0 = ld->ditherEnable() ? 1 : 0;
      v0.b1 = ld->Dither();
      break;
    case udcnValueLayerMode:
      v0.all = ld->mode();
      break;
    case udcnValueLayerVisible:
      v0.all = ld->Visible() ? 1 : 0;
      break;
    case udcnValueLayerPos:
      // The restore does not read this index. It takes the view position from slots 1 and 2, so p0
      // and p1 must be the former x and y.
      v0.all = ld->getIndex();
      break;
    case udcnValueLayerSelectPos: {
      // Indices and ids in 16 bits as the record has always kept them, and both ids whole in
      // the upper halves, which the restore checks.
      CMaskMngr* mm = ownerPaper != nullptr ? ownerPaper->undoMaskMngr() : nullptr;
      // Without a selection the index and the id are both -1. The index then reads back as 65535
      // from its 16 bits, and the restore refuses unless it finds a mask there with the stored id.
      const Integer si = mm != nullptr ? mm->getCurIndex() : -1;
      const CMaskData* md = mm != nullptr ? mm->getMask(si) : nullptr;
      const Integer sid = md != nullptr ? md->getUniqueID() : -1;
      v0.w0 = static_cast<Word>(ld->getIndex());
      v0.w1 = static_cast<Word>(ld->getUniqueID());
      v0.i1 = ld->getUniqueID();
      v3.w0 = static_cast<Word>(si);
      v3.w1 = static_cast<Word>(sid);
      v3.i1 = sid;
      break;
    }
    case udcnValueLayerName:
      rec->setValue(ld->getUniqueID(), cn, v0, v1, v2, v3);  // slots owned from here on
      slotSetPtr(rec->dataVal0, undoStrDup(asString(p0) != nullptr ? asString(p0) : ""));
      slotSetPtr(rec->dataVal1, undoStrDup(asString(p1) != nullptr ? asString(p1) : ""));
      rec->dataVal2.all = 0;
      return rec;
    case udcnValueLayerMaskProtected:
      v0.all = ld->MaskProtected() ? 1 : 0;
      break;
    // The text is cloned, so later edits of the layer's list leave the record alone. The holder
    // object is made even for a layer without text; its inner pointer is then empty.
    case udcnValueLayerRasterizeText: {
      v0.all = ld->LayerType();
      v1.all = ld->textDstPos().x;
      v2.all = ld->textDstPos().y;
      rec->setBox(ld->textBox());
      auto runs = std::make_unique<std::shared_ptr<TFontList>>();
      if (ld->textList() != nullptr) cloneTextList(*runs, *ld->textList());
      rec->dataObj = TUndoObject::of(runs.release());
      break;
    }
    case udcnValueLayerProperties: {
      const Integer bits = static_cast<Integer>(p0);
      // A move in place keeps the former view position whole.
      if ((bits & kPropPosition) != 0) {
        v2.all = ld->ViewPos().x;
        v3.all = ld->ViewPos().y;
      }
      // The bits go in slot 1 because applyValue needs them to tell which saved fields count. The
      // options pointer is put in slot 0 only afterwards, as setValue writes all four slots.
      rec->setValue(ld->getUniqueID(), cn, v0, slotOf(bits), v2, v3);
      slotSetPtr(rec->dataVal0, saveProperties(ld, bits).release());
      // This is the caption buffer. applyValue exchanges it whatever the bits say, so an empty
      // handle here would give the layer an empty caption on restore.
      rec->dataPtr = ptr;
      return rec;
    }
    case udcnValueLayerLinkMask:
      v0.all = ld->LinkMask() ? 1 : 0;
      break;
    case udcnValueLayerClipping:
      v0.all = ld->isClipped() ? 1 : 0;
      break;
    default:
      return nullptr;
  }
  rec->setValue(ld->getUniqueID(), cn, v0, v1, v2, v3);
  return rec;
}

// Puts the saved value on the layer and leaves the record ready for the opposite step. Plain
// values do this by swapping slots 0 and 1: after 255 is restored from 255 and 128, the record
// holds 128 and 255. Cases that store the current value themselves, or work with offsets, clear
// exchange, since a swap would then mix unrelated slots.
bool CUndoMngrEx::applyValue(CUndoData* rec, CLayerData* ld) {
  bool exchange = true;
  switch (rec->cmdName) {
    case udcnValuePaperColor:
      if (ownerPaper == nullptr) return false;
      ownerPaper->setCanvasColor(static_cast<Cardinal>(rec->dataVal0.all));
      break;
    case udcnValueLayerTrans:
    case udcnValueLayerGroupTrans:
      ld->setOpacity(rec->dataVal0.b0);
      break;
    case udcnValueLayerDither:
      ld->setDitherEnable(rec->dataVal0.b0 != 0);
      ld->setDither(rec->dataVal0.b1);
      break;
    case udcnValueLayerMode:
      if (ownerObj == nullptr) return false;
      ownerObj->SetLayerMode(ld->getIndex(), TLayerMode(rec->dataVal0.b0));
      break;
    case udcnValueLayerVisible:
      ld->setVisible(rec->dataVal0.all != 0);
      break;
    case udcnValueLayerPos: {
      const TPoint was = ld->ViewPos();
      ld->setViewPos(
          {static_cast<Integer>(rec->dataVal1.all), static_cast<Integer>(rec->dataVal2.all)});
      rec->dataVal1.all = was.x;
      rec->dataVal2.all = was.y;
      exchange = false;
      break;
    }
    case udcnValueLayerSelectPos:
      if (!moveLayerSelectPos(rec, ld)) return false;
      exchange = false;
      break;
    case udcnValueLayerName:
      ld->setCaption(std::string(undoSlotString(rec->dataVal0)));
      break;
    case udcnValueLayerMaskProtected:
      ld->setMaskProtected(rec->dataVal0.all != 0);
      break;
    case udcnValueLayerRasterizeText: {
      // Read before the type changes, as it is the value the opposite step needs. Position, box
      // and text are the same for both directions, so only the type flips.
      const bool wasText = ld->isTextLayer();
      ld->setLayerType(rec->dataVal0.b0 != 0 ? ltText : ltRaster);
      rec->dataVal0.all = wasText ? 1 : 0;
      ld->setTextDstPos(
          {static_cast<Integer>(rec->dataVal1.all), static_cast<Integer>(rec->dataVal2.all)});
      ld->setTextBox(rec->getBox());
      // The layer gets a fresh clone and the record keeps its own, which a later undo or redo will
      // need again.
      std::shared_ptr<TFontList> runs;
      if (auto* saved = rec->dataObj.as<std::shared_ptr<TFontList>>(); saved != nullptr && *saved)
        cloneTextList(runs, **saved);
      ld->setTextList(std::move(runs));
      exchange = false;
      break;
    }
    case udcnValueLayerProperties: {
      auto* o = static_cast<TLayerOptionValue*>(slotPtr(rec->dataVal0));
      if (o == nullptr) return false;
      const Integer bits = static_cast<Integer>(rec->dataVal1.all);
      if ((bits & kPropPosition) != 0) {
        const TPoint was = ld->ViewPos();
        ld->setViewPos(
            {static_cast<Integer>(rec->dataVal2.all), static_cast<Integer>(rec->dataVal3.all)});
        rec->dataVal2.all = was.x;
        rec->dataVal3.all = was.y;
      }
      exchangeProperties(ownerObj, ld, *o, bits);
      exchangeCaption(ld, rec->dataPtr);
      exchange = false;
      break;
    }
    case udcnValueLayerLinkMask: {
      const bool was = ld->LinkMask();
      ld->setLinkMask(rec->dataVal0.b0 != 0);
      rec->dataVal0.all = was ? 1 : 0;
      exchange = false;
      break;
    }
    case udcnValueLayerClipping:
      ld->ChangeUnderLyrClip(rec->dataVal0.all != 0);
      break;
    default:
      return false;
  }
  if (exchange) rec->swapValue01();
  return true;
}

// Moves the layer and the selection together by a stored offset, not to a stored place. Undo adds
// the offset and redo subtracts it: with -10 in slot 1, undo takes x from 110 to 100 and redo
// takes it back. Both ids are checked before either one moves, so a refusal changes nothing.
bool CUndoMngrEx::moveLayerSelectPos(CUndoData* rec, CLayerData* layer) {
  CMaskMngr* mm = ownerPaper != nullptr ? ownerPaper->undoMaskMngr() : nullptr;
  if (mm == nullptr || layer == nullptr || layer->getUniqueID() != rec->dataVal0.i1) return false;
  CMaskData* md = mm->getMask(rec->dataVal3.w0);
  if (md == nullptr || md->getUniqueID() != rec->dataVal3.i1) return false;
  const Integer sign = rec->bNowRedo ? -1 : 1;
  const Integer dx = sign * static_cast<Integer>(rec->dataVal1.all);
  const Integer dy = sign * static_cast<Integer>(rec->dataVal2.all);
  const TPoint lp = layer->ViewPos();
  layer->setViewPos({lp.x + dx, lp.y + dy});
  const TPoint sp = md->viewPos();
  md->setViewPos({sp.x + dx, sp.y + dy});
  mm->updatePreview(md);
  return true;
}

bool CUndoMngrEx::restoreValue(bool redo, CLayerData* layer, sBox& box) {
  if (layer == nullptr || (redo ? !canRedo() : !canUndo())) return false;
  // From here the record is owned by this function. A return before putOther destroys it, so a
  // refused step is in neither history.
  PUndoData rec = take(redo);
  if (rec->dataType != uddtValue) return false;
  try {
    if (!applyValue(rec.get(), layer)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The flag turns over only after applyValue, because moveLayerSelectPos reads it to choose the
  // direction of the present step.
  rec->bNowRedo = !rec->bNowRedo;
  box = wholeLayerBox(layer);
  putOther(redo, std::move(rec));
  return true;
}

}  // namespace vg
