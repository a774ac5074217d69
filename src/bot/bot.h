#pragma once
// An automated player for headless runs (--bot). It looks at what a player
// sees (where the hero stands, the targets the mission marks, enemies close
// enough to see, which buttons are on screen) and answers only with what a
// player has: the stick axes, the action buttons and clicks on visible
// buttons. Nothing of the game is called directly, so a level it wins is a
// level a person can win with the same inputs.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace sky {

class World;
class GameObject;

class Bot {
public:
  struct Options {
    int levels = 0;  ///< stop after this many levels were won or lost; 0: play on
    int retries = 2; ///< restarts of a lost level before the bot gives up
  };

  explicit Bot(Options options) : options_(options) {}

  /// One frame of play: after input is polled, before the physics steps.
  void step(World& world);
  /// The bot has played all the levels it was asked to, or gave up.
  bool finished() const { return finished_; }

private:
  enum class Goal { None, Fight, Reach, Use };

  void in_menu(World& world);
  void in_level(World& world);
  void play(World& world, GameObject& player);
  void walk_to(World& world, const Vec3& from, const Vec3& to, float arrive);
  void stand(World& world);
  bool click_when_visible(World& world, const std::string& path, double after);
  void report_objectives();
  void level_over(World& world, bool won);

  Options options_;
  bool finished_ = false;
  int level_ = -1;             // level index being played; -1 outside a level
  int objective_ = -1;         // the objective last seen current
  int levels_done_ = 0;
  int losses_ = 0;             // of the level being played
  double level_started_ = 0;   // real time the level's play began
  double seen_since_ = -1;     // real time a panel or button was first seen
  std::string seen_what_;
  double last_punch_ = -1;
  bool punch_kick_ = false;    // alternates the two blows
  std::vector<Vec3> path_;     // corners still ahead
  Vec3 path_goal_{0};
  double path_time_ = -1;
  Vec3 stuck_at_{0};
  double stuck_since_ = 0;
  double sidestep_until_ = -1;
  float sidestep_sign_ = 1;
};

}  // namespace sky
