// Shared pieces of the document tests: a recorder that logs every call, settings and an owner
// window the tests control, and a document made with them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"

namespace vg {
namespace test {

// Every call as one line: name and arguments.
inline std::vector<std::string>& recorderLog() {
  static std::vector<std::string> log;
  return log;
}

class SpyRecorder final : public IPaperRecorder {
 public:
  bool startRecording(TStroke*, Integer u, Integer r) override {
    put("start " + std::to_string(u) + " " + std::to_string(r));
    return true;
  }
  void pushEventBegin() override { put("begin"); }
  void pushEventCreatePaperEx(Integer pw, Integer ph, Integer lw, Integer lh, Integer dpi, bool ct,
                              bool lt, Word rv) override {
    put("create " + std::to_string(pw) + "x" + std::to_string(ph) + " " + std::to_string(lw) + "x" +
        std::to_string(lh) + " " + std::to_string(dpi) + " " + std::to_string(ct) + " " +
        std::to_string(lt) + " " + std::to_string(rv));
  }
  void pushEventPaperColor(Cardinal c) override { put("color " + std::to_string(c)); }
  void pushEventLayerTrans(Integer i, Byte a) override {
    put("trans " + std::to_string(i) + " " + std::to_string(a));
  }
  void pushEventLayerGroup(Integer i, bool in) override {
    put("group " + std::to_string(i) + " " + std::to_string(in));
  }

 private:
  static void put(std::string s) { recorderLog().push_back(std::move(s)); }
};

struct TestSettings final : IPaperSettings {
  Integer undo = 30;
  bool fullPath = false;
  Integer undoMax() const override { return undo; }
  bool titleFullpath() const override { return fullPath; }
};

struct TestOwner final : IPaperOwner {
  bool playing = false;
  eEventType type = evtZVS;
  TStroke legacy, tool;
  bool isEventPlaying() const override { return playing; }
  eEventType eventType() const override { return type; }
  TStroke* eventStroke() const override { return const_cast<TStroke*>(&legacy); }
  TStroke* toolStroke() const override { return const_cast<TStroke*>(&tool); }
};

struct TestPlayer final : IPaperPlayer {
  bool playing = true;
  TStroke* stroke = nullptr;
  bool isPlaying() const override { return playing; }
  TStroke* playStroke() const override { return stroke; }
};

// Installs the spy recorder for the lifetime of the object and clears the log.
struct SpyScope {
  SpyScope() {
    recorderLog().clear();
    installPaperFactories(
        {[](TPaper&) -> std::unique_ptr<IPaperRecorder> { return std::make_unique<SpyRecorder>(); },
         nullptr});
  }
  ~SpyScope() { installPaperFactories(defaultPaperFactories()); }
};

inline std::unique_ptr<TPaper> makePaper(const IPaperSettings* s = nullptr,
                                         IPaperOwner* owner = nullptr) {
  return std::make_unique<TPaper>(owner, 64, 64, nullptr, 0, s);
}

}  // namespace test
}  // namespace vg
