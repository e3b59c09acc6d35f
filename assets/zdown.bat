#!/bin/sh
# Sends a card's attached file to the caller with ZMODEM (lrzsz's sz).
#
# The door runs this script from its own folder, with standard input and
# output on the caller's line, as:   zdown.bat PORT FILE
#   $1  the caller's serial port number from the drop file (not needed here:
#       the line is already standard input and output)
#   $2  the attached file's name, a plain name in the door's folder
exec sz --zmodem --quiet -- "$2"
