#!/bin/sh
# Receives a display file from the caller with YMODEM (lrzsz's rz).
#
# The door runs this script from its own folder, with standard input and
# output on the caller's line, as:   yup.bat PORT FILE
#   $1  the caller's serial port number from the drop file (not needed here:
#       the line is already standard input and output)
#   $2  the name the file must have in the door's folder (hhmmssMM.CCC)
# YMODEM carries the sender's own file name, so rz receives into a fresh folder
# and the one file that arrived complete is moved to "$2", the name the door
# looks for afterwards. Anything else (no file, several) attaches nothing.
name=$2
folder=$(mktemp -d "$PWD/.upload.XXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT
trap 'exit 1' HUP INT TERM
(cd "$folder" && rz --ymodem --quiet --restricted) || exit 1
set -- "$folder"/*
[ $# -eq 1 ] && [ -f "$1" ] || exit 1
mv -f -- "$1" "$name"
