#!/bin/sh
# Receives a display file from the caller with XMODEM (lrzsz's rz).
#
# The door runs this script from its own folder, with standard input and
# output on the caller's line, as:   xup.bat PORT FILE
#   $1  the caller's serial port number from the drop file (not needed here:
#       the line is already standard input and output)
#   $2  the name the file must have in the door's folder (hhmmssMM.CCC)
# The door attaches the file only if "$2" exists afterwards, so the transfer
# goes to a fresh folder first and only a complete file is moved into place.
name=$2
folder=$(mktemp -d "$PWD/.upload.XXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT
trap 'exit 1' HUP INT TERM
(cd "$folder" && rz --xmodem --quiet --restricted -- received) || exit 1
[ -f "$folder/received" ] || exit 1
mv -f -- "$folder/received" "$name"
