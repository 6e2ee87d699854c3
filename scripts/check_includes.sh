#!/bin/bash
# The layers of src/: a file may include from its own folder and from the folders listed for it
# here, never from a folder above. Run by the tests (CTest "include_layers"); prints each wrong
# include and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"

group="play actors flows scenes"  # call each other by design
declare -A may=(
  [platform]=""
  [vox]=""
  [runtime]="platform"
  [records]="runtime platform"
  [gfx]="runtime platform"
  [sound]="vox runtime platform"
  [ui]="gfx records runtime platform"
  [scene]="ui gfx sound records runtime platform"
  [app]="$group scene ui gfx sound records runtime platform"
)
for g in $group; do may[$g]="$group scene ui gfx sound records runtime platform"; done
# Only the platform layer (and the separately loaded OGG module) talks to the toolkits.
toolkit='^#include <(SDL|GL/|gtk/|gdk/|ft2build|fontconfig/|fluidsynth)'

status=0
for dir in */; do
  folder=${dir%/}
  if [[ ! -v may[$folder] ]]; then
    echo "src/$folder: a folder with no place in the layers (add it to scripts/check_includes.sh)"
    status=1
    continue
  fi
  allowed=" $folder ${may[$folder]} "
  while IFS=: read -r file line text; do
    [[ $text =~ ^#include\ \"([a-z_]+)/ ]] && target=${BASH_REMATCH[1]}
    if [[ "$allowed" != *" $target "* ]]; then
      echo "src/$file:$line: $folder may not include from $target: $text"
      status=1
    fi
  done < <(grep -rnE '^#include "[a-z_]+/' "$folder" --include='*.h' --include='*.cpp' || true)
  if [[ $folder != platform && $folder != vox ]]; then
    while IFS= read -r hit; do
      echo "src/$hit: only src/platform includes the toolkits"
      status=1
    done < <(grep -rnE "$toolkit" "$folder" --include='*.h' --include='*.cpp' || true)
  fi
done
exit $status
