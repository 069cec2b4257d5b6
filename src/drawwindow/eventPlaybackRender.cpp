// The end of an unattended replay: the result images, the statistics text and the protected
// copy of the replayed events, named after the event file in the output folder, then the end
// of the run with 8 (everything written) or 9 (a result could not be written).
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/MyStream.h"
#include "core/bmpFile.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventPlayback.h"
#include "events/eventData.h"
#include "events/paperRecorder.h"
#include "files/imageFile.h"

namespace vg {

namespace fs = std::filesystem;

bool TEventPlayback::isPlayedFile(const std::string& path) const {
  std::error_code ec;
  if (fs::equivalent(fs::path(path), fs::path(eventPath), ec)) return true;
  const fs::path a = fs::weakly_canonical(fs::path(path), ec);
  if (ec) return false;
  const fs::path b = fs::weakly_canonical(fs::path(eventPath), ec);
  return !ec && a == b;
}

bool TEventPlayback::renderEventEnd(bool zvs) {
  const SReplaySettings s = FHost.replaySettings();
  TPaper& doc = *paper();
  // An empty output folder means the event file's own folder.
  const std::string dir = s.renderOutputDir.empty() ? folderOfFile(eventPath) : s.renderOutputDir;
  const std::string base = buildFilePath(dir, getBareFileName(eventPath));
  // The merge thread may still be compositing parts out of view into the same merged image:
  // it waits while the picture is made and written, so that no file gets a half-drawn image.
  std::unique_lock<std::recursive_mutex> composing(doc.CompositeLock());
  doc.UpdateVRAM(true);
  TTC& vram = *doc.VRAM();
  bool ok = true;
  // A writer that throws (no memory, a folder that cannot be written) is a result that could
  // not be written, like one that answers false.
  auto writeResult = [&](const std::string& path, auto&& write) {
    if (isPlayedFile(path)) return;
    bool written = false;
    try {
      written = write(path);
    } catch (...) {
      written = false;
    }
    if (!written) ok = false;
  };
  if (s.renderBmp)
    writeResult(base + ".bmp",
                [&](const std::string& p) { return saveBitmap(vram, p, doc.PaperDPI()); });
  if (s.renderJpg) {
    writeResult(base + ".jpg", [&](const std::string& p) {
      SJpegSaveOptions o;
      o.progressive = 0;
      o.grayscale = 0;
      o.smoothing = 0;
      o.quality = s.renderJpgQuality;
      BITMAPINFOHEADER info{};
      vram.setupInfoHeader32(info, doc.PaperDPI());
      return saveJpegFile(p, &info, vram.Buffer(), o) == 0;
    });
  }
  if (s.renderPng) {
    // Without the canvas colour shown, the image is flattened onto it (the BMP and JPEG are
    // written by then).
    if (!doc.isVisCanvasColor()) vram.convert32to24(doc.CanvasColor());
    writeResult(base + ".png",
                [&](const std::string& p) { return FWindow.savePaperPng(p, vram) == 0; });
  }
  composing.unlock();
  if (s.renderTxt) {
    writeResult(base + ".txt", [&](const std::string& p) {
      const std::vector<Byte> text = renderStatisticsText(m_info);
      static const Byte none = 0;
      return replaceFileContents(p, text.empty() ? &none : text.data(), text.size());
    });
  }
  bool result = s.renderMode;
  if (s.renderMode && !s.viewerMode) {
    // The replayed events beside the images, protected; never over the played file itself.
    const std::string copy = base + (zvs ? FPlayedExt : std::string(".dud"));
    if (!isPlayedFile(copy)) {
      if (zvs) {
        writeResult(copy, [&](const std::string& p) {
          CEventRecorder* rec = eventRecorderOf(doc);
          bool query = false;
          return rec != nullptr && rec->setEventProtect(true, query) &&
                 saveEventFile(p, *rec, true, true, FPlayedVersion, FPlayedFlags);
        });
      } else {
        // The legacy container gets its end back and is written locked.
        writeResult(copy, [&](const std::string& p) {
          EventPacket.PushEventFin();
          return EventPacket.SaveToFile(p, true);
        });
      }
    }
    result = ok;
  }
  if (s.renderMode) FHost.renderQuit(eventPath, ok ? 8 : 9);
  return result;
}

}  // namespace vg
