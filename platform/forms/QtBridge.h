#pragma once
// The layer's Qt side moved under qt/; kept for the sources that still include it here.
#include "platform/forms/qt/QtBridge.h"
