/*
 * Keeps balls and money labels for reuse, and hands out ball looks and trail colours by index.
 * Both lists hold their objects for good: taking one or giving it back changes only its state, not
 * the list. The balls' list grows when no ball is free, while the labels are made once in Start
 * and can run out.
 */
#include "road/PoolManager.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Transform.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "road/BallControl.h"
#include "road/BallVisualModel.h"

PoolManager::~PoolManager() {
  // A second manager never took the slot in Awake, so its end must not clear the first one's.
  if (instance == this) instance = nullptr;
}

void PoolManager::Awake() {
  if (instance == nullptr) instance = this;
  PoolMoneyTxt.clear();
}

void PoolManager::Start() { GenMoneyTxtPool(); }

void PoolManager::GenMoneyTxtPool() {
  if (!mObject || camCanvas == nullptr) return;
  // A negative num counts as zero here; cast directly to an unsigned size it would ask for an
  // enormous reserve.
  PoolMoneyTxt.reserve(PoolMoneyTxt.size() + static_cast<std::size_t>(std::max(num, 0)));
  for (int i = 0; i < num; ++i) {
    engine::Text& label = mObject.Instantiate(scene(), &camCanvas->transform());
    label.gameObject().SetActive(false);
    PoolMoneyTxt.push_back(&label);
  }
}

engine::RectTransform* PoolManager::ShowMoneyTxtAtPin(glm::vec3 /*pinPos*/, std::string_view txt) {
  for (engine::Text* label : PoolMoneyTxt) {
    if (label->gameObject().activeSelf()) continue;
    label->gameObject().SetActive(true);
    label->SetText(txt);
    return label->gameObject().GetComponent<engine::RectTransform>();
  }
  // With every label in use the caller gets null and shows none; BallControl has already paid the
  // income by then.
  return nullptr;
}

BallControl* PoolManager::CheckAndGetBallFromPool(const BallTemplate& ballTemplate, glm::vec3 pos,
                                                  engine::Transform* parent) {
  for (BallControl* ball : ballPool) {
    // Both must hold: a merge hides balls that are not yet returned, and those must not be handed
    // out.
    if (!ball->inPool || ball->gameObject().activeSelf()) continue;
    ball->inPool = false;
    ball->gameObject().SetActive(true);
    ball->transform().SetParent(parent, true);
    ball->transform().SetPosition(pos);
    return ball;
  }
  BallControl& made = ballTemplate.Instantiate(scene(), parent);
  made.transform().SetPosition(pos);
  made.transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  ballPool.push_back(&made);
  return &made;
}

void PoolManager::PutBackToBallPool(BallControl* ball) {
  if (ball == nullptr) return;
  ball->EndLookGlide();
  ball->transform().SetParent(&transform(), true);
  ball->transform().SetEulerAngles(glm::vec3(0.0f));
  ball->transform().SetPosition(glm::vec3(0.0f));
  ball->transform().SetLocalScale(glm::vec3(1.0f));
  ball->gameObject().SetActive(false);
  ball->inPool = true;
}

BallVisualModel* PoolManager::GetBallVisualData(int id) const {
  if (id < 0 || id >= static_cast<int>(ballsModelPrefab.size())) return nullptr;
  return ballsModelPrefab[static_cast<std::size_t>(id)];
}

glm::vec4 PoolManager::GetTrailColor(int id) const {
  // An index outside the list gives opaque white, so the trail still gets a colour.
  if (id < 0 || id >= static_cast<int>(trailColors.size())) return glm::vec4(1.0f);
  return trailColors[static_cast<std::size_t>(id)];
}

void PoolManager::GetModelsMeshData() {
  for (BallVisualModel* model : ballsModelPrefab) {
    if (model == nullptr) continue;
    // TakeLook copies only through these pointers, so a look whose components were not found
    // leaves the ball's mesh or materials as they were.
    model->_mesh = model->gameObject().GetComponent<engine::MeshFilter>();
    model->_renderer = model->gameObject().GetComponent<engine::MeshRenderer>();
  }
}
