// A long Arena session under the soak test's seeded restless play, for
// watching memory over an hour rather than asserting on it: prints the
// resident size and the counts of live objects, delayed calls, sequences and
// recorded sounds at the start, the middle and the end, and the wall time.
// --trace adds one line per simulated second on where the hero is and what
// it does, for finding out why a session went wrong.
//   soak_arena [--minutes N] [--seed N] [--trace]     (default 60 simulated minutes)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/register_types.h"
#include "platform/anim/animator.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "player/character_locomotion.h"
#include "platform/store/kv_store.h"
#include "source_paths.h"
#include "support/soak_play.h"

namespace {

long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages_total = 0, pages_resident = 0;
  if (!(statm >> pages_total >> pages_resident)) return -1;
  return pages_resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool parse_count(const char* text, long max, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > max) return false;
  *out = v;
  return true;
}

/// To one decimal, without the "-0.0" of a value just below zero.
double tenths(float v) {
  const double r = std::round(v * 10.0) / 10.0;
  return r == 0 ? 0.0 : r;
}

void report(const char* when, int minute, sky::World& w) {
  const sky::test::SoakCounts c = sky::test::soak_counts(w);
  // Where the hero is shows whether the fight is still on the floor of the yard.
  const sky::GameObject* hero = w.find_path("Player");
  const sky::Vec3 at = hero ? hero->transform().position() : sky::Vec3(0);
  std::printf("%-6s minute %3d: rss %ld kB, objects %zu, delayed calls %zu, sequences %zu, recorded sounds %zu, "
              "hero at (%.1f, %.1f, %.1f)\n",
              when, minute, resident_kb(), c.objects, c.delayed, c.sequences, c.sounds, tenths(at.x), tenths(at.y),
              tenths(at.z));
  std::fflush(stdout);
}

void trace(long frame, sky::World& w) {
  const sky::GameObject* hero = w.find_path("Player");
  if (!hero) {
    std::printf("%8.1f s  no hero\n", frame * sky::test::SoakPlayer::kDt);
    return;
  }
  const sky::Vec3 p = hero->transform().position();
  const auto* body = hero->get_component<sky::Rigidbody>();
  const sky::Vec3 v = body ? body->velocity() : sky::Vec3(0);
  const auto* walker = hero->get_component<sky::CharacterLocomotion>();
  auto* animator = hero->get_component<sky::Animator>();
  const auto* health = hero->get_component<sky::HealthManager>();
  std::printf("%8.1f s  at (%.2f, %.2f, %.2f)  velocity (%.2f, %.2f, %.2f)  %s  state %s  health %.0f\n",
              frame * sky::test::SoakPlayer::kDt, p.x, p.y, p.z, v.x, v.y, v.z,
              walker ? (walker->m_IsGrounded ? "grounded" : "airborne") : "no locomotion",
              animator ? animator->GetCurrentAnimatorStateInfo(0).name.c_str() : "-", health ? health->health : 0.0f);
}

}  // namespace

int main(int argc, char** argv) {
  long minutes = 60, seed = 20261230;
  bool tracing = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--trace") {
      tracing = true;
    } else if (arg == "--minutes" && has_value && parse_count(argv[i + 1], 100000, &minutes) && minutes > 0) {
      ++i;
    } else if (arg == "--seed" && has_value && parse_count(argv[i + 1], 0xffffffffL, &seed)) {
      ++i;
    } else {
      std::fprintf(stderr, "soak_arena: bad option '%s' (usage: soak_arena [--minutes N>0] [--seed N] [--trace])\n", arg.c_str());
      return 2;
    }
  }

  sky::register_all_types();
  // The game's own log lines (a strike's target, a revive) come many times a
  // minute: shown with the trace, dropped otherwise so the report stays short.
  if (!tracing) sky::set_log_sink([](std::string_view) {});
  const auto dir = std::filesystem::temp_directory_path() / ("skyrope-soak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  sky::KeyValueStore store;
  if (!store.open(dir / "progress.db")) {
    std::fprintf(stderr, "soak_arena: cannot open a progress store in %s\n", dir.c_str());
    return 1;
  }
  int status = 0;
  {
    sky::WorldOptions options;
    options.content_dir = SKY_SOURCE_CONTENT_DIR;
    options.store = &store;
    auto w = std::make_unique<sky::World>(options);
    std::string error;
    if (!w->scenes().load_build_list(options.content_dir / "build.json", &error) ||
        !w->scenes().load_now("Arena", &error)) {
      std::fprintf(stderr, "soak_arena: cannot load the Arena: %s\n", error.c_str());
      status = 1;
    } else {
      // Presses land after input polling, as a device's would.
      std::vector<std::string> pending;
      w->add_frame_hook(sky::FramePhase::AfterInput, [&] {
        for (auto& b : pending) w->input().press(b);
        pending.clear();
      });
      sky::test::SoakPlayer player(static_cast<uint32_t>(seed));
      long revives = 0, respawns = 0;
      const auto started = std::chrono::steady_clock::now();
      report("start", 0, *w);
      constexpr int kFramesPerSecond = sky::test::SoakPlayer::kFramesPerMinute / 60;
      for (long minute = 0; minute < minutes; ++minute) {
        for (int f = 0; f < sky::test::SoakPlayer::kFramesPerMinute; ++f) {
          player.before_frame(f, *w, [&](const std::string& b) { pending.push_back(b); });
          w->step_frame(sky::test::SoakPlayer::kDt);
          if (player.revive_if_dead(*w)) ++revives;
          respawns += player.respawn_fallen_enemies(*w);
          if (tracing && (f + 1) % kFramesPerSecond == 0)
            trace(minute * sky::test::SoakPlayer::kFramesPerMinute + f + 1, *w);
        }
        if (minute + 1 == minutes / 2 && minutes > 1) report("middle", static_cast<int>(minute + 1), *w);
      }
      report("end", static_cast<int>(minutes), *w);
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      std::printf("wall time %.1f s for %ld simulated minutes (seed %ld), %ld revives, %ld enemies respawned\n", wall,
                  minutes, seed, revives, respawns);
    }
  }
  store.close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}
