/*
 * Runs the command line on the standard streams. RunCli's result becomes the exit status.
 */
#include <iostream>

#include "cli/Cli.h"

int main(int argc, char* argv[]) { return kp::cli::RunCli(argc, argv, std::cout, std::cerr); }
