#pragma once
// The hero's action buttons: a table of rows turns presses into animator
// states and timed sequences: punch and kick, the web shot that pulls a
// body or flies the hero to a wall (then crawling on it), and the rope
// swing. The web line from the hand to the target and the on-screen buttons
// and message label that these moves show and hide live here too.
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/sequence.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widgets.h"

namespace sky {

/// One row of the action table.
struct Action {
  std::string ButtonName;     ///< virtual button that fires the row; empty: never fires
  std::string AnimationName;  ///< animator state played; empty: none
  int layer = 0;              ///< animator layer of that state
  float NormalizeTime = 0;    ///< normalised time the state starts at
  std::string CoroutineName;  ///< sequence of Actions started; empty: none
};

class Actions : public Behaviour {
public:
  static constexpr int kWebShotRow = 1;  ///< the row whose animation times the web shot
  static constexpr float kMessageSeconds = 2;

  std::vector<Action> AllActions;  ///< scanned in index order every frame
  // Fighting
  LayerMask EnemyLayer;  ///< searched by punch and kick
  // Docking
  Ref<GameObject> WebLine;        ///< object with a two-point LineRenderer (world points)
  Ref<Transform> ShootPoint;      ///< the hand; the player when unset
  Ref<Transform> Mover;           ///< what the web shot moves: the player or a pulled body
  Ref<GameObject> GroundedJoystick;  ///< kept for the scenes; movement reads the axes by name
  Ref<GameObject> CrawlJoystick;     ///< kept for the scenes; crawling reads the axes by name
  LayerMask ShootLayer;           ///< hit by the web shot and the crawl's surface rays
  Ref<GameObject> Dock;
  Ref<GameObject> Jump;
  Ref<GameObject> Drop;           ///< pressing it ("Drop") ends crawling
  Ref<GameObject> Grb;            ///< shown and hidden with the message label
  Ref<Text> Grxb;                 ///< message label: " In Range " / "Not In Range"
  // Swing
  TemplateRef Rope;               ///< copied for each swing
  Ref<Transform> RefPoint;        ///< where the rope copy is made
  Ref<GameObject> Swingbtn;

  void Start() override;

  // Sequences a row can name.
  Sequence Punch();
  Sequence kick();
  Sequence Grab();
  Sequence Crawling();
  Sequence Swing();
  /// The web line from a moving transform to a fixed world point.
  Sequence UpdateRope(Ref<Transform> PointZero, Vec3 PointOne);
  /// The web line between two moving transforms.
  Sequence UpdateRope(Ref<Transform> PointZero, Ref<Transform> PointOne);

  /// Clears the message label once its last text has been up for 2 s (the
  /// delayed call every message schedules); a newer message keeps it.
  void OnGrxb();

  bool finish_update_rope() const { return FinishUpdateRope; }

  /// Ends every web shot, crawl and swing of this player at once and puts
  /// the hero back on foot: buttons of the walking HUD, the walking camera,
  /// the stick driving locomotion, physics on. For the fall recovery, which
  /// moves the hero away from whatever these moves held on to.
  void cancel_moves();
  /// How many grab runs are still alive (aiming or flying).
  int live_grabs() const { return live_grabs_; }

  /// One moment of the button table: each button on, off or left as it is,
  /// and the message label's new text (none: left as it is).
  enum class Show : int8_t { Off, On, Keep };
  struct ButtonRow {
    Show drop, jump, dock, grb, swing;
    const char* message;
  };

private:
  Sequence Dispatch();
  Sequence strike(bool heavy);
  void fire(const Action& row);
  bool grab_plays_past(float normalized_time);
  void set_line_point(int index, const Vec3& p);
  void show_web_line(bool on);
  void set_message(const std::string& text);
  void apply(const ButtonRow& row);
  void end_crawl_row();
  void face_yaw(const Vec3& direction);
  std::optional<RaycastHit> shoot_web();
  void swing_anchor(Vec3& anchor, Vec3& hero_at);
  void stand_up();
  void aim_shot_line(const RaycastHit& hit);
  Sequence ShotLine(uint32_t run);
  /// Puts the web line between two transforms; false, with the line finished, when either is gone.
  bool line_between(Transform* from, Transform* to);

  Ref<Animator> m_Animator;
  bool FinishUpdateRope = true;
  int64_t dispatched_frame_ = -1;
  double message_time_ = -1;
  // Each run of Grab, Crawling and Swing takes the number current when it
  // starts; a run whose number is no longer current has been overtaken (a
  // newer shot, a newer crawl, a cancel) and stops without touching anything.
  uint32_t grab_run_ = 0;
  uint32_t crawl_run_ = 0;
  uint32_t cancels_ = 0;
  int live_grabs_ = 0;
  // Where the web line of the current shot ends: a body it hit, or the point
  // on a wall. Every pass of the aim shoots again; a later hit moves the end
  // here instead of starting one more line.
  bool shot_to_body_ = false;
  Ref<Transform> shot_body_;
  Vec3 shot_point_{0};
  bool crawling_ = false;
};

void register_actions_types();

}  // namespace sky
