#pragma once
// The missions of the gameplay scene, one per level index, each an ordered
// list of objectives whose targets are placed in the scene. Counts kills and
// destroyed targets down, shows the count, moves to the next objective and
// reports the mission's success to the GameManager.
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

namespace sky {

enum class ObjectiveTypes : int32_t { kill = 0, rescue = 1, secure = 2, Destroy = 3 };

/// One target of an objective.
struct AssociateObject {
  bool DeActivateAfterCompletion = false;  ///< switch the target off when its objective is cleared
  Ref<GameObject> AssociatedObject;        ///< may be unset
};

struct Objective {
  ObjectiveTypes ObjectiveType = ObjectiveTypes::kill;
  std::vector<AssociateObject> AssociatedObjects;  ///< their count is the objective's total
};

struct Mission {
  std::string Name;  ///< editor label only
  std::string Statment;
  std::vector<Objective> Objectives;  ///< done in order
};

class ObjectivesHandler : public Behaviour {
public:
  /// The scene's handler; set at creation.
  static inline Ref<ObjectivesHandler> instance;

  /// Indexed by level index ("CurrentLevel").
  std::vector<Mission> AllMissions;
  /// Sky put in place for every target of an objective that starts.
  MaterialRef SkyboxChange;
  Ref<Text> Num;       ///< optional: targets done so far
  Ref<Text> TotalNum;  ///< optional: the objective's total

  void Awake() override;

  /// The statement of mission `index`; empty for an index outside the list.
  std::string GetStatment(int index);
  void InitMission(int index);
  void InitObjective(int index);
  void ClearObjective(int index);
  /// The current objective is complete: the next one starts, or success in 3 s.
  void Progressed();
  /// As Progressed(), with the success reported `t` seconds later.
  void Progressed(float t);
  /// Any pursuing character died: counts down a kill objective.
  void EnemyKilled();
  /// A target was destroyed: counts down a Destroy objective (success in 1 s).
  void Destroyed();

  /// Targets still to go in the current kill or destroy objective.
  int enemies_left() const { return enemies; }
  int current_objective() const { return CurrentObjective; }
  /// The targets of objective `index` of the mission being played that are
  /// still to do: there, active, and not knocked out. Empty outside the mission.
  std::vector<GameObject*> open_targets(int index) const;
  /// The mission being played once InitMission ran; null before or for a bad index.
  const Mission* mission() const {
    return mission_started_ && CurrentMission >= 0 && CurrentMission < static_cast<int>(AllMissions.size())
               ? &AllMissions[static_cast<size_t>(CurrentMission)]
               : nullptr;
  }
  /// True once the mission's success has been reported (nothing counts after).
  bool success_reported() const { return success_reported_; }

private:
  Mission* current_mission();
  Objective* current_objective_record();
  void update_labels(const Objective& objective);
  void write_done_count();
  void count_down(ObjectiveTypes type, float success_delay);
  void progressed(float success_delay);

  int CurrentMission = 0;
  int CurrentObjective = 0;
  int enemies = 0;
  bool mission_started_ = false;
  bool success_reported_ = false;
};

void register_objectives_handler();

}  // namespace sky
