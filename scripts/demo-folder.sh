#!/bin/sh
# Fills a program folder for the demo: the program and every file it ships with, as the build
# leaves them beside it (the help pages and the distribution texts included).
#   scripts/demo-folder.sh <build folder> <program folder>
set -eu
build=$1
folder=$2
mkdir -p "$folder"
for file in "$build"/app/*; do
    case $(basename "$file") in
    quorvia-cli) ;; # the demo runs the window only
    *) cp -R "$file" "$folder/" ;;
    esac
done
