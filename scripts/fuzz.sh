#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer build (clang, build-asan/, the tree that
# scripts/test.sh --sanitize builds and tests) and runs every target, as many at a time as
# there are processors.
#   scripts/fuzz.sh [seconds]     seconds per target, default 60
# VG_FUZZ_JOBS sets how many targets run at a time (default: one per processor).
# Skips (exit 0) when clang++ is not installed. New inputs found go to
# build-asan/fuzz/corpus-<name>; the seeds in fuzz/corpus/<name> stay as they are. A crash ends
# with a non-zero exit status, and so does an input that takes more than 2 GiB or more than 10
# seconds: a file that costs that much is a finding like a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
dir="$(scripts/configure.sh sanitize)"
out="$dir/fuzz"
# target name, seed folder under fuzz/corpus, largest input
targets=(
  "bmp_reader_fuzz bmp 4096"
  "instance_request_fuzz instance 512"
  "mask_record_fuzz mask_record 65536"
  "image_chunk_fuzz image_chunk 65536"
  "lh5_fuzz lh5 65536"
  "event_data_fuzz events 65536"
  "image_file_fuzz image_file 65536"
  "ruler_record_fuzz ruler_record 8192"
  "pen_records_fuzz pen_records 2048"
  "replay_fuzz replay 8192"
  "paper_file_fuzz paper_file 65536"
  "glyph_mask_fuzz glyph_mask 4096"
  "list_drag_payload_fuzz list_drag_payload 64"
  "wpb2_fuzz wpb2 8192"
  "legacy_event_fuzz legacy_event 16384"
  "preset_set_fuzz preset_set 65536"
  "tone_set_fuzz tone_set 65536"
  "gradient_set_fuzz gradient_set 65536"
  "palette_file_fuzz palette_file 65536"
  "shortcut_file_fuzz shortcut_file 16384"
  "workspace_file_fuzz workspace_file 16384"
  "version_reply_fuzz version_reply 4096"
  "psd_reader_fuzz psd 65536"
  "filter_record_fuzz filter_record 64"
  "render_record_fuzz render_record 64"
  "light_floor_record_fuzz light_floor_record 8192"
  "clipboard_formats_fuzz clipboard_formats 65536"
  "cursor_file_fuzz cursor_file 4096"
)
names=()
for t in "${targets[@]}"; do names+=("${t%% *}"); done
t0=$SECONDS
cmake --build "$dir" --target "${names[@]}"
echo "fuzz: building the targets took $((SECONDS - t0)) s"
# The targets run side by side, as many at a time as there are processors; each writes its log
# to build-asan/fuzz/<name>.log, printed when the target ends.
jobs="${VG_FUZZ_JOBS:-$(nproc)}"
run_target() {
  local name="$1" seeds="$2" maxlen="$3"
  mkdir -p "$out/corpus-$seeds"
  local dirs=("$out/corpus-$seeds")
  [ -d "fuzz/corpus/$seeds" ] && dirs+=("fuzz/corpus/$seeds")
  # A target may bring a dictionary of its format's tokens.
  local dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  # The sanitizers' own limits stay low: inputs are small and the readers allocate by input size.
  # An input over the memory limit or the time-out fails the target like a crash.
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
    "$out/$name" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 -max_len="$maxlen" \
    -print_final_stats=1 -artifact_prefix="$out/$name-" "${dict[@]}" "${dirs[@]}" \
    >"$out/$name.log" 2>&1
}
declare -A running=()  # pid → target name
failed=()
reap() {
  local pid rc=0
  wait -n -p pid "${!running[@]}" || rc=$?
  local name="${running[$pid]}"
  unset "running[$pid]"
  echo "fuzz: $name ended (status $rc)"
  if ((rc != 0)); then
    cat "$out/$name.log"
    failed+=("$name")
  else
    tail -n 12 "$out/$name.log"
  fi
}
for t in "${targets[@]}"; do
  read -r name seeds maxlen <<<"$t"
  while ((${#running[@]} >= jobs)); do reap; done
  echo "fuzz: $name for ${secs}s"
  run_target "$name" "$seeds" "$maxlen" &
  running[$!]="$name"
done
while ((${#running[@]})); do reap; done
if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
