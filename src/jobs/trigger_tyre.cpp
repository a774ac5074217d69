#include "jobs/trigger_tyre.h"

#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace sky {

void TRIGGERTYRE::OnTriggerEnter(Collider& other) {
  if (other.game_object().name() != kPlayerName) return;
  debug_log("Carcollisondone");
  refs_.set_active(ReplaceTyre, "ReplaceTyre", true);
  refs_.set_active(OriginalTyr1, "OriginalTyr1", false);
  refs_.set_active(ReplaceTyre1, "ReplaceTyre1", true);
  refs_.set_active(ReplaceTyre2, "ReplaceTyre2", true);
  refs_.set_active(ReplaceTyre3, "ReplaceTyre3", true);
  refs_.set_active(ori1, "ori1", false);
  refs_.set_active(ori2, "ori2", false);
  refs_.set_active(ori3, "ori3", false);
  invoke("tyrepanel", kPanelDelay);
}

void TRIGGERTYRE::tyrepanel() { refs_.set_active(TyrePanel, "TyrePanel", true); }

void TRIGGERTYRE::MirrorPAnel() { refs_.set_active(panelMirror, "panelMirror", true); }

void TRIGGERTYRE::mirrior() {
  invoke("KuchBhi", kPanelDelay);
  GameObject* mirror = refs_.get(carmirior, "carmirior");
  if (!mirror) return;
  auto* look = mirror->get_component<MeshRenderer>();
  if (!look) {
    refs_.report("carmirior (its MeshRenderer)");
    return;
  }
  look->set_material(0, newmirrir2);
  look->set_material(1, newmirrir);
}

void TRIGGERTYRE::KuchBhi() { refs_.set_active(panelSuccess, "panelSuccess", true); }

void register_triggertyre() {
  register_component<TRIGGERTYRE>("TRIGGERTYRE")
      .field("ReplaceTyre", &TRIGGERTYRE::ReplaceTyre)
      .field("ReplaceTyre1", &TRIGGERTYRE::ReplaceTyre1)
      .field("ReplaceTyre2", &TRIGGERTYRE::ReplaceTyre2)
      .field("ReplaceTyre3", &TRIGGERTYRE::ReplaceTyre3, "the new tyres, shown by the change")
      .field("OriginalTyr1", &TRIGGERTYRE::OriginalTyr1, "the first old tyre")
      .field("carmirior", &TRIGGERTYRE::carmirior, "the mirror; its MeshRenderer has two material slots")
      .field("panelMirror", &TRIGGERTYRE::panelMirror)
      .field("panelSuccess", &TRIGGERTYRE::panelSuccess)
      .field("ori1", &TRIGGERTYRE::ori1)
      .field("ori2", &TRIGGERTYRE::ori2)
      .field("ori3", &TRIGGERTYRE::ori3, "the other three old tyres")
      .field("TyrePanel", &TRIGGERTYRE::TyrePanel)
      .field("newmirrir", &TRIGGERTYRE::newmirrir)
      .field("newmirrir2", &TRIGGERTYRE::newmirrir2, "the new mirror's materials")
      .op("tyrepanel", &TRIGGERTYRE::tyrepanel)
      .op("MirrorPAnel", &TRIGGERTYRE::MirrorPAnel)
      .op("mirrior", &TRIGGERTYRE::mirrior)
      .op("KuchBhi", &TRIGGERTYRE::KuchBhi);
}

}  // namespace sky
