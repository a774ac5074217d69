// Progress store costs: a read happens every frame for several keys, so it
// must be a plain in-memory lookup; a save is the durable write of what
// changed since the last one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mission/progress_store.h"
#include "platform/store/kv_store.h"

namespace {

namespace fs = std::filesystem;
using sky::KeyValueStore;

fs::path bench_dir(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("sky_bench_store_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A store the size of a well-played game: every fixed key, 30 skins, 20 levels.
void fill(KeyValueStore& store) {
  for (const auto& row : sky::progress::key_table) {
    if (row.numbered) continue;
    if (row.type == sky::progress::KeyType::Float)
      store.set_float(row.key, 0.8f);
    else
      store.set_int(row.key, 1);
  }
  for (int i = 0; i < 30; ++i) store.set_string(sky::progress::skin_key(i), sky::progress::SkinUnlocked);
  for (int i = 0; i < 20; ++i) store.set_int(sky::progress::level_key(i), 1);
}

void BM_StoreRead(benchmark::State& state) {
  fs::path dir = bench_dir("read");
  {
    KeyValueStore store;
    store.open(dir / "progress.db");
    fill(store);
    store.save();
    std::string_view key = sky::progress::keys::rewadads;
    for (auto _ : state) {
      benchmark::DoNotOptimize(key);
      benchmark::DoNotOptimize(store.get_int(key));
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StoreRead);

void BM_StoreSave30DirtyKeys(benchmark::State& state) {
  fs::path dir = bench_dir("save");
  {
    KeyValueStore store;
    store.open(dir / "progress.db");
    fill(store);
    store.save();
    std::vector<std::string> keys;
    for (int i = 0; i < 30; ++i) keys.push_back(sky::progress::level_key(i));
    int round = 0;
    for (auto _ : state) {
      ++round;
      for (const auto& key : keys) store.set_int(key, round);
      store.save();
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StoreSave30DirtyKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
