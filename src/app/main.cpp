/*
 * Passes the command line to the runner and returns its exit status.
 */
#include "app/runner.h"

int main(int argc, char** argv) { return sky::run_skyrope(argc, argv); }
