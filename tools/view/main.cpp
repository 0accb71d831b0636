/*
 * Passes the command line to ViewMain and returns its exit status.
 */
#include "tools/view/view_edge.h"

int main(int argc, char** argv) { return ViewMain(argc, argv); }
