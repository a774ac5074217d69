// A big crowd's step runs on the nav world's worker while the next frame's
// physics runs; it has to leave exactly what the inline step leaves. The same
// seeded fight is played inline and then on the worker, and every character
// is compared every frame, bit for bit.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "combat_world.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/rigidbody.h"

namespace sky::test {
namespace {

// Reads what the brains read from their agents, in Update: by then the
// world has waited for the worker's step (before Update), so reading here
// leaves the step free to overlap the frame's physics.
class AgentReader : public Behaviour {
public:
  std::vector<Ref<NavMeshAgent>> agents;
  std::vector<float> seen;
  void Update() override {
    seen.clear();
    for (auto& r : agents) {
      NavMeshAgent* a = r.get();
      if (!a) continue;
      for (const Vec3& v : {a->nextPosition(), a->velocity(), a->desiredVelocity()})
        seen.insert(seen.end(), {v.x, v.y, v.z});
    }
  }
};

struct Kill {
  int frame;
  int enemy;
};

struct Case {
  const char* name;
  uint32_t seed;
  int enemies;
  Vec3 player_at;
  Vec3 pack_at;      // the enemies start scattered round here
  float spread;      // m either way
  std::vector<Kill> kills;
  std::vector<int> joins;  // frames at which one more enemy joins the fight
  bool walker;       // a body-less agent that turns with its path: its step writes the object
  bool on_worker;    // the worker is expected to take steps
  int round_up_from;  // from this frame on, the game's thread rounds upward (as a library might set it); -1: never
};

constexpr int kFrames = 480;

// One frame's state of every character: transform and body, then what the agents told the brains.
using Snapshot = std::vector<float>;

struct Fight {
  TestWorld tw;
  std::vector<Ref<GameObject>> characters;
  AgentReader* reader = nullptr;
  uint32_t lcg;

  explicit Fight(const Case& c) : tw(options(c.seed)), lcg(c.seed) {}

  static TestWorld::Options options(uint32_t seed) {
    TestWorld::Options o;
    o.seed = seed;
    return o;
  }

  float scatter(float spread) {
    lcg = lcg * 1664525u + 1013904223u;
    return (static_cast<float>(lcg >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f) * spread;
  }

  GameObject& enemy_near(const Case& c) {
    const Vec3 at = c.pack_at + Vec3(scatter(c.spread), 0, scatter(c.spread));
    GameObject& e = spawn_enemy(tw, at, &characters[0]->transform(), scatter(180));
    e.get_component<AICharacterControlTypeTwo>()->Range = 1000;
    characters.emplace_back(&e);
    reader->agents.emplace_back(e.get_component<NavMeshAgent>());
    return e;
  }

  void start(const Case& c, NavStepping stepping) {
    start_arena(tw);
    NavSystem::of(tw.world()).nav().set_stepping(stepping);
    GameObject& player = spawn(tw, "player", c.player_at);
    auto* health = player.get_component<HealthManager>();
    health->Health = health->health = 1e9f;  // a beaten player would stop the clock and the crowd
    characters.emplace_back(&player);
    reader = tw.world().create_object("Reader").add_component<AgentReader>();
    for (int i = 0; i < c.enemies; ++i) enemy_near(c);
    if (c.walker) {
      GameObject& w = tw.world().create_object("Walker");
      w.transform().set_position(Vec3(6, 0, -6));
      auto* agent = w.add_component<NavMeshAgent>();
      characters.emplace_back(&w);
      reader->agents.emplace_back(agent);
    }
  }

  // Events happen between frames, while the worker may still be stepping:
  // each of them waits for it through the nav world.
  void events(const Case& c, int frame) {
    if (frame == c.round_up_from) std::fesetround(FE_UPWARD);
    for (const Kill& k : c.kills)
      if (k.frame == frame)
        if (GameObject* e = characters[1 + k.enemy].get()) {
          auto* health = e->get_component<HealthManager>();
          while (!health->Dead) health->OnHit();
        }
    for (int j : c.joins)
      if (j == frame) enemy_near(c);
    if (c.walker && frame % 120 == 0)
      if (GameObject* w = characters[1 + c.enemies].get())
        w->get_component<NavMeshAgent>()->SetDestination(frame % 240 == 0 ? Vec3(-6, 0, 6) : Vec3(6, 0, -6));
  }

  // Only the objects: asking an agent here would end the worker's step before the next frame's physics.
  Snapshot snapshot() const {
    Snapshot s = reader->seen;
    for (const auto& r : characters) {
      const GameObject* g = r.get();
      if (!g) {
        s.push_back(-1.0f);
        continue;
      }
      const Vec3 p = g->transform().position();
      const Quat q = g->transform().rotation();
      s.insert(s.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
      if (const auto* body = g->get_component<Rigidbody>()) {
        const Vec3 v = body->velocity();
        s.insert(s.end(), {v.x, v.y, v.z});
      }
    }
    return s;
  }

  std::vector<Snapshot> play(const Case& c, NavStepping stepping) {
    start(c, stepping);
    std::vector<Snapshot> frames;
    for (int f = 0; f < kFrames; ++f) {
      events(c, f);
      tw.step(1, kFrame);
      frames.push_back(snapshot());
    }
    return frames;
  }

  uint64_t steps_on_worker() { return NavSystem::of(tw.world()).nav().steps_on_worker(); }
};

// What one way of stepping gave: every frame's snapshot and the steps handed to the worker.
struct Played {
  std::vector<Snapshot> frames;
  uint64_t handed = 0;
  bool ok = false;
};

// Plays the fight in a child process, so both ways start from the same
// process state: within one process a second world's objects get other
// handles, and the physics world orders its bodies by handle.
Played play_apart(const Case& c, NavStepping stepping) {
  Played out;
  int fds[2];
  if (pipe(fds) != 0) return out;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::vector<float> flat;
    uint64_t handed = 0;
    {
      Fight fight(c);
      for (const Snapshot& f : fight.play(c, stepping)) {
        flat.push_back(static_cast<float>(f.size()));
        flat.insert(flat.end(), f.begin(), f.end());
      }
      handed = fight.steps_on_worker();
    }
    const bool failed = ::testing::Test::HasFailure();
    auto put = [&](const void* data, size_t bytes) {
      for (auto* p = static_cast<const char*>(data); bytes > 0;) {
        const ssize_t n = write(fds[1], p, bytes);
        if (n <= 0) _exit(3);
        p += n;
        bytes -= static_cast<size_t>(n);
      }
    };
    put(&handed, sizeof handed);
    put(flat.data(), flat.size() * sizeof(float));
    close(fds[1]);
    _exit(failed ? 1 : 0);
  }
  close(fds[1]);
  std::vector<char> bytes;
  char buffer[1 << 16];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  close(fds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      bytes.size() < sizeof out.handed)
    return out;
  std::memcpy(&out.handed, bytes.data(), sizeof out.handed);
  std::vector<float> flat((bytes.size() - sizeof out.handed) / sizeof(float));
  std::memcpy(flat.data(), bytes.data() + sizeof out.handed, flat.size() * sizeof(float));
  for (size_t i = 0; i < flat.size();) {
    const size_t n = static_cast<size_t>(flat[i++]);
    out.frames.emplace_back(flat.begin() + static_cast<long>(i), flat.begin() + static_cast<long>(i + n));
    i += n;
  }
  out.ok = true;
  return out;
}

TEST(CrowdStepping, TheWorkerLeavesEveryCharacterWhereTheInlineStepDoes) {
  const Case cases[] = {
      {"a pack closes in and fights", 1, 8, Vec3(0, 0, 0), Vec3(0, 0, -9), 6, {}, {}, false, true, -1},
      {"enemies fall and others join mid-fight", 7, 8, Vec3(0, 0, 0), Vec3(8, 0, 0), 5,
       {{150, 0}, {151, 3}, {300, 5}}, {200, 201, 350}, false, true, -1},
      {"far enemies are steered every other step", 3, 6, Vec3(-18, 0, -18), Vec3(14, 0, 14), 3, {}, {}, false,
       true, -1},
      {"an agent that turns its object keeps the step inline", 5, 4, Vec3(0, 0, 0), Vec3(0, 0, 8), 4, {}, {}, true,
       false, -1},
      {"the rounding changes once the worker runs", 11, 8, Vec3(0, 0, 0), Vec3(-6, 0, 6), 5, {}, {}, false, true,
       60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Played inline_run = play_apart(c, NavStepping::Inline);
    const Played worker_run = play_apart(c, NavStepping::Worker);
    ASSERT_TRUE(inline_run.ok && worker_run.ok) << "a fight failed in its process";
    const std::vector<Snapshot>& inline_frames = inline_run.frames;
    const std::vector<Snapshot>& worker_frames = worker_run.frames;
    EXPECT_EQ(inline_run.handed, 0u);
    if (c.on_worker) {
      EXPECT_GT(worker_run.handed, uint64_t(kFrames) * 3 / 4) << "the fight hardly used the worker";
    } else {
      EXPECT_EQ(worker_run.handed, 0u);
    }
    ASSERT_EQ(inline_frames.size(), worker_frames.size());
    for (size_t f = 0; f < inline_frames.size(); ++f) {
      const Snapshot& a = inline_frames[f];
      const Snapshot& b = worker_frames[f];
      ASSERT_EQ(a.size(), b.size()) << "frame " << f;
      for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(float)), 0)
            << "frame " << f << ", value " << i << ": " << a[i] << " inline, " << b[i] << " on the worker";
    }
    // The pursuit really moved: equal standing crowds would prove nothing.
    const Snapshot& first = inline_frames.front();
    const Snapshot& last = inline_frames.back();
    EXPECT_NE(std::memcmp(first.data(), last.data(), std::min(first.size(), last.size()) * sizeof(float)), 0);
  }
}

}  // namespace
}  // namespace sky::test
