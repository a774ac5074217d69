/*
 * Walks one mission from AllMissions through its objectives in order. InitMission picks the
 * mission; InitObjective switches the targets on and, for kill and Destroy objectives, loads the
 * counter `enemies`. EnemyKilled and Destroyed lower that counter through count_down, which at
 * zero calls progressed, as both Progressed methods do directly; that starts the next objective or
 * hands success to the GameManager. InitMission has to run first, since the lookups return null
 * until then.
 */
#include "mission/objectives_handler.h"

#include "combat/health_manager.h"
#include "mission/game_manager.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace sky {

void ObjectivesHandler::Awake() { instance = this; }

std::string ObjectivesHandler::GetStatment(int index) {
  if (index < 0 || index >= static_cast<int>(AllMissions.size())) return {};
  return AllMissions[static_cast<size_t>(index)].Statment;
}

// Null until InitMission has accepted an index. The pointer goes into AllMissions, so it holds
// only while that vector is not resized.
Mission* ObjectivesHandler::current_mission() {
  if (!mission_started_ || CurrentMission < 0 || CurrentMission >= static_cast<int>(AllMissions.size())) return nullptr;
  return &AllMissions[static_cast<size_t>(CurrentMission)];
}

// Null too for a mission with no objectives, where progress calls therefore do nothing.
Objective* ObjectivesHandler::current_objective_record() {
  Mission* m = current_mission();
  if (!m || CurrentObjective < 0 || CurrentObjective >= static_cast<int>(m->Objectives.size())) return nullptr;
  return &m->Objectives[static_cast<size_t>(CurrentObjective)];
}

void ObjectivesHandler::InitMission(int index) {
  // After success the handler stays on the finished mission; the next level
  // comes with a new scene.
  if (success_reported_) return;
  if (index < 0 || index >= static_cast<int>(AllMissions.size())) return;
  CurrentMission = index;
  // Must be set before InitObjective, which finds the mission through current_mission and would
  // return at once while this is false.
  mission_started_ = true;
  InitObjective(0);
}

void ObjectivesHandler::InitObjective(int index) {
  Mission* m = current_mission();
  if (!m || index < 0 || index >= static_cast<int>(m->Objectives.size())) return;
  CurrentObjective = index;
  Objective& objective = m->Objectives[static_cast<size_t>(index)];
  for (AssociateObject& target : objective.AssociatedObjects) {
    if (GameObject* g = target.AssociatedObject.get()) g->set_active(true);
    // Inside the loop, so an objective with no targets keeps the sky already in place.
    world().render_settings().skybox = SkyboxChange;
  }
  // The counter starts at the list's size, unset entries included: three entries give enemies = 3
  // and labels 0 and 3. A rescue or secure objective loads no counter, and no count-down ends it.
  if (objective.ObjectiveType == ObjectiveTypes::kill || objective.ObjectiveType == ObjectiveTypes::Destroy) {
    enemies = static_cast<int>(objective.AssociatedObjects.size());
    update_labels(objective);
  }
}

void ObjectivesHandler::ClearObjective(int index) {
  Mission* m = current_mission();
  if (!m || index < 0 || index >= static_cast<int>(m->Objectives.size())) return;
  for (AssociateObject& target : m->Objectives[static_cast<size_t>(index)].AssociatedObjects) {
    GameObject* g = target.AssociatedObject.get();
    if (g && target.DeActivateAfterCompletion) g->set_active(false);
  }
}

void ObjectivesHandler::update_labels(const Objective& objective) {
  const int total = static_cast<int>(objective.AssociatedObjects.size());
  if (Text* num = Num.get()) num->text = std::to_string(total - enemies);
  if (Text* all = TotalNum.get()) all->text = std::to_string(total);
}

// Looks the objective up afresh, because progressed may have moved CurrentObjective on since
// count_down began.
void ObjectivesHandler::write_done_count() {
  Text* num = Num.get();
  const Objective* objective = current_objective_record();
  if (num && objective) num->text = std::to_string(static_cast<int>(objective->AssociatedObjects.size()) - enemies);
}

void ObjectivesHandler::Progressed() { progressed(3); }

void ObjectivesHandler::Progressed(float t) { progressed(t); }

void ObjectivesHandler::progressed(float success_delay) {
  // One success per mission: late kills or a second bound event must not pay
  // the reward and raise the level again.
  if (success_reported_) return;
  Mission* m = current_mission();
  if (!m || !current_objective_record()) return;
  if (CurrentObjective + 1 < static_cast<int>(m->Objectives.size())) {
    // Cleared before the next one starts, so a target listed in both goes off and then on again;
    // the other order would leave it off.
    ClearObjective(CurrentObjective);
    InitObjective(CurrentObjective + 1);
  } else {
    // The last objective is not cleared here, so its targets stay as they are. The flag is set
    // before the GameManager is called, and also when there is none, so later progress calls stop
    // either way.
    success_reported_ = true;
    if (GameManager* gm = GameManager::instance.get()) gm->OnSucessAfter(success_delay);
  }
  write_done_count();
}

// Ignores calls of another type, so a kill during a Destroy objective changes nothing. It is not
// told which target fell: each matching call counts one. From enemies = 2 the first call leaves 1
// and the second reaches 0 and moves on.
void ObjectivesHandler::count_down(ObjectiveTypes type, float success_delay) {
  if (success_reported_) return;
  const Objective* objective = current_objective_record();
  if (!objective || objective->ObjectiveType != type) return;
  enemies -= 1;
  if (enemies <= 0) progressed(success_delay);
  write_done_count();
}

void ObjectivesHandler::EnemyKilled() { count_down(ObjectiveTypes::kill, 3); }

void ObjectivesHandler::Destroyed() { count_down(ObjectiveTypes::Destroy, 1); }

// Judges by the objects' present state and not by the counter, so the list's size can differ from
// enemies_left().
std::vector<GameObject*> ObjectivesHandler::open_targets(int index) const {
  std::vector<GameObject*> out;
  const Mission* m = mission();
  if (!m || index < 0 || index >= static_cast<int>(m->Objectives.size()) || success_reported_) return out;
  for (const AssociateObject& a : m->Objectives[static_cast<size_t>(index)].AssociatedObjects) {
    GameObject* g = a.AssociatedObject.get();
    if (!g || !g->active_in_hierarchy() || g->is_destroy_pending()) continue;
    if (auto* health = g->get_component<HealthManager>(); health && health->Dead) continue;
    out.push_back(g);
  }
  return out;
}

void register_objectives_handler() {
  register_enum<ObjectiveTypes>({{"kill", ObjectiveTypes::kill},
                                 {"rescue", ObjectiveTypes::rescue},
                                 {"secure", ObjectiveTypes::secure},
                                 {"Destroy", ObjectiveTypes::Destroy}});
  register_record<AssociateObject>("AssociateObject")
      .field("DeActivateAfterCompletion", &AssociateObject::DeActivateAfterCompletion, "switch the target off when its objective is cleared")
      .field("AssociatedObject", &AssociateObject::AssociatedObject, "may be unset");
  register_record<Objective>("Objective")
      .field("ObjectiveType", &Objective::ObjectiveType)
      .field("AssociatedObjects", &Objective::AssociatedObjects, "their count is the objective's total");
  register_record<Mission>("Mission")
      .field("Name", &Mission::Name, "editor label only")
      .field("Statment", &Mission::Statment)
      .field("Objectives", &Mission::Objectives, "done in order");
  // Progressed is registered twice under one name; the casts pick which overload each entry binds.
  register_component<ObjectivesHandler>("ObjectivesHandler")
      .field("AllMissions", &ObjectivesHandler::AllMissions, "Indexed by level index (\"CurrentLevel\")")
      .field("SkyboxChange", &ObjectivesHandler::SkyboxChange, "Sky put in place for every target of an objective that starts")
      .field("Num", &ObjectivesHandler::Num, "optional: targets done so far")
      .field("TotalNum", &ObjectivesHandler::TotalNum, "optional: the objective's total")
      .op("GetStatment", &ObjectivesHandler::GetStatment)
      .op("InitMission", &ObjectivesHandler::InitMission)
      .op("InitObjective", &ObjectivesHandler::InitObjective)
      .op("ClearObjective", &ObjectivesHandler::ClearObjective)
      .op("Progressed", static_cast<void (ObjectivesHandler::*)()>(&ObjectivesHandler::Progressed))
      .op("Progressed", static_cast<void (ObjectivesHandler::*)(float)>(&ObjectivesHandler::Progressed))
      .op("EnemyKilled", &ObjectivesHandler::EnemyKilled)
      .op("Destroyed", &ObjectivesHandler::Destroyed);
}

}  // namespace sky
