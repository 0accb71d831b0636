// Between the field loader and the readers of the files a field names.
#ifndef MATCH_FIELD_READ_H
#define MATCH_FIELD_READ_H

struct Field;

enum ObstacleRead {
    OBSTACLES_LOADED,
    OBSTACLES_FAILED,   // file missing or a part could not be made: the field goes on
    OBSTACLES_REFUSED,  // a count the world cannot hold: the field is refused
};

ObstacleRead ReadObstacleFile(Field* field, const char* name);

#endif
