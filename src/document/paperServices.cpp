/*
 * Supplies stand-by settings, a recorder and a ruler list that let a document work before richer
 * ones are installed. The classes are private to this unit and reached through three functions:
 * the settings are one shared constant object, while each recorder or ruler list is new and owned
 * by the caller.
 */
#include "document/paperServices.h"

namespace vg {

namespace {

class TDefaultSettings final : public IPaperSettings {
 public:
  Integer undoMax() const override { return 30; }
  bool titleFullpath() const override { return false; }
};

class TSilentRecorder final : public IPaperRecorder {
 public:
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal) override {}
  void pushEventLayerTrans(Integer, Byte) override {}
  void pushEventGroupIn(Integer, bool, Integer, const Byte*, const Byte*) override {}
};

class TEmptyRulerList final : public IRulerList {
 public:
  Integer getCount() const override { return 0; }
  // Nil is the normal answer for an in-place transform, but for a copy it would mean failure, so a
  // copy yields a new empty list.
  std::unique_ptr<IRulerList> transformAll(const SRulerListTransform&, bool ACopy) override {
    return ACopy ? std::make_unique<TEmptyRulerList>() : nullptr;
  }
};

}  // namespace

const IPaperSettings& defaultPaperSettings() {
  static const TDefaultSettings settings;
  return settings;
}

std::unique_ptr<IPaperRecorder> makeSilentRecorder() { return std::make_unique<TSilentRecorder>(); }

std::unique_ptr<IRulerList> makeEmptyRulerList() { return std::make_unique<TEmptyRulerList>(); }

}  // namespace vg
