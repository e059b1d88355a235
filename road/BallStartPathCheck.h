#pragma once
// Sits on the trigger at the start of the road. It recognises balls passing and changes
// nothing: the balls react to the trigger's tag ("StartRoute") themselves.
#include "engine/scene/Component.h"

class BallStartPathCheck : public engine::Component {};
