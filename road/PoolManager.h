#pragma once
// Keeps the game's reusable objects and the balls' looks: a fixed pool of money labels
// shown at pins, a growing pool of balls shared by every road, and the visual model and
// trail colour of every level of every map (entry map × 8 + level).
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "road/BallTemplate.h"

namespace engine {
class Canvas;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

class BallControl;
class BallVisualModel;

enum class EPoolType : int {
  MONEYTXT = 0,
  OBJECT = 1,
};

// Configuration of the money-label template.
struct MoneyLabelConfig {
  float fontSize = 0.55f;
  glm::vec4 color{1.0f, 0.92f, 0.3f, 1.0f};
};

class PoolManager : public engine::Component {
 public:
  using LabelTemplate = engine::Template<engine::Text, MoneyLabelConfig>;

  engine::Canvas* camCanvas = nullptr;
  LabelTemplate mObject;
  int num = 0;
  std::vector<BallVisualModel*> ballsModelPrefab;
  std::vector<engine::Text*> PoolMoneyTxt;
  std::vector<BallControl*> ballPool;
  std::vector<glm::vec4> trailColors;

  static PoolManager* Instance() { return instance; }

  ~PoolManager() override;
  void Awake() override;
  void Start() override;

  void GenMoneyTxtPool();
  // A free money label showing txt, or null when every label is in use.
  engine::RectTransform* ShowMoneyTxtAtPin(glm::vec3 pinPos, std::string_view txt);
  // The first ball that was put back, activated under parent at pos; a new copy of
  // the template when none is free.
  BallControl* CheckAndGetBallFromPool(const BallTemplate& ballTemplate, glm::vec3 pos, engine::Transform* parent);
  void PutBackToBallPool(BallControl* ball);
  // Null for an index outside the list.
  BallVisualModel* GetBallVisualData(int id) const;
  // Opaque white for an index outside the list.
  glm::vec4 GetTrailColor(int id) const;
  // A set-up tool, never called in play: points each visual model's _mesh and _renderer
  // at the mesh filter and mesh renderer on that model's own object (null where it has
  // none).
  void GetModelsMeshData();

 private:
  static inline PoolManager* instance = nullptr;
};
