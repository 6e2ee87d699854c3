// Reading a stage file into CurrentStage on the loader thread while the caller keeps its
// window messages flowing.
#pragma once

class StageData;

// With nameFlag set, the stage is read from the highest numbered "stg4" version of path.
// Returns 1 on success. A file that cannot be read leaves CurrentStage and the copy target
// as they were.
int LoadStageFile(const char* path, int nameFlag, StageData* copyTarget);
// Returns 1 when the file may be read: it opens, and from version 174 on ends with the marker.
int CheckStageFile(const char* path);
// The loader thread's routine: reads CurrentStage from its stage path.
unsigned LoadStageThread(void* argument);
