/*
 * Passes the command line to runApplication, whose result becomes the exit code.
 */
#include "app/mainSequence.h"

int main(int argc, char** argv) { return vg::app::runApplication(argc, argv); }
