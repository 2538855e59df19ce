// The alpha property's type record.
#include "engine/core/NiAlphaProperty.h"

NiImplementRTTI(NiAlphaProperty, NiProperty);
