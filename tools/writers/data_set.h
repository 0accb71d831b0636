// The game's data set as the generator writes it under an output folder.
#ifndef TOOLS_WRITERS_DATA_SET_H
#define TOOLS_WRITERS_DATA_SET_H

// Writes every file of the data set under outDir (folders made as needed);
// false with a line on stderr naming the file that could not be written.
bool WriteDataSet(const char* outDir);

#endif
