// The projection object for a projection kind (EProjectionType): one row per kind with the class
// and the variant code the runtime stores before Initialize. Kinds whose class is not in the
// library yet have no row, and StartTransfo fails for them.
#pragma once

class CKRAVProjection;

namespace krav {

// A new object for the kind with its variant code set; null for a kind without a class.
CKRAVProjection* CreateProjectionForKind(int kind);

} // namespace krav
