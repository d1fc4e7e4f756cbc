// The entity runs that span several entities: a block's entities up to ENDBLK, an INSERT's attributes up to
// SEQEND.
#pragma once

#include "app/storage/dxf/dxf_array.h"

class DxfEntity;
class DxfInput;
class DxfMemoryPool;

// Reads the group 0 that starts the next object and gives its name; on anything else prints the message (a
// format taking the group code) and gives null.
const char* DxfReadObjectName(DxfInput& input, const char* message);
// Reads entities into the list until a group 0 with the stop name (which is left unread). Blocks and inserts
// nest only to a small depth: a deeper one fails the read instead of recursing without end. 1 or 0.
int DxfReadSequence(DxfInput& input, DxfArray<DxfEntity*>& list, const char* stopName, DxfMemoryPool* pool);
// Creates the end entity of a run (ENDBLK, SEQEND) and reads its groups; null on failure.
DxfEntity* DxfReadEndEntity(DxfInput& input, const char* name, DxfMemoryPool* pool);
