#!/usr/bin/env bash
# Writes the bash, zsh and fish completions of veltrix-cli from the option
# table.   Usage: generate.sh TABLE OUTPUT_FOLDER
# Writes OUTPUT_FOLDER/bash/veltrix-cli, OUTPUT_FOLDER/zsh/_veltrix-cli and
# OUTPUT_FOLDER/fish/veltrix-cli.fish.
set -euo pipefail
table="$1"
out="$2"
mkdir -p "$out/bash" "$out/zsh" "$out/fish"

shorts=() longs=() args=() repeats=() descs=()
while read -r short long arg desc; do
  [[ -z "$short" || "$short" == \#* ]] && continue
  repeat=0
  if [[ "$arg" == *\* ]]; then
    repeat=1
    arg="${arg%\*}"
  fi
  [[ "$short" == - ]] && short=""
  shorts+=("$short") longs+=("$long") args+=("$arg") repeats+=("$repeat") descs+=("$desc")
done <"$table"
count=${#longs[@]}
header="Generated from packaging/completions/veltrix-cli.options; edit that table."

# ---- bash ------------------------------------------------------------------
{
  echo "# bash completion for veltrix-cli"
  echo "# $header"
  echo
  echo "_veltrix_cli()"
  echo "{"
  echo "    local cur prev words cword split"
  echo "    _init_completion -s || return"
  echo
  echo "    case \$prev in"
  for ((i = 0; i < count; i++)); do
    arg="${args[i]}"
    [[ "$arg" == - ]] && continue
    names="${longs[i]}"
    [[ -n "${shorts[i]}" ]] && names="${shorts[i]}|$names"
    echo "        $names)"
    case "$arg" in
      folder) echo "            _filedir -d" ;;
      file) echo "            _filedir" ;;
      value) ;;
      *) echo "            COMPREPLY=(\$(compgen -W '${arg//|/ }' -- \"\$cur\"))" ;;
    esac
    echo "            return"
    echo "            ;;"
  done
  echo "    esac"
  echo "    \$split && return"
  echo
  echo "    if [[ \$cur == -* ]]; then"
  words=""
  for ((i = 0; i < count; i++)); do
    [[ -n "${shorts[i]}" ]] && words+="${shorts[i]} "
    words+="${longs[i]} "
  done
  echo "        COMPREPLY=(\$(compgen -W '${words% }' -- \"\$cur\"))"
  echo "        return"
  echo "    fi"
  echo "    _filedir -d"
  echo "} &&"
  echo "    complete -F _veltrix_cli veltrix-cli"
} >"$out/bash/veltrix-cli"

# ---- zsh -------------------------------------------------------------------
zsh_escape() {  # text inside [...] or between colons of an _arguments option
  local text="$1"
  text="${text//:/\\:}"
  printf '%s' "$text"
}
{
  echo "#compdef veltrix-cli"
  echo "# $header"
  echo
  echo "_arguments -s -S \\"
  for ((i = 0; i < count; i++)); do
    short="${shorts[i]}" long="${longs[i]}" arg="${args[i]}"
    desc="[$(zsh_escape "${descs[i]}")]"
    if [[ "${repeats[i]}" == 1 ]]; then
      exclusion="*"
    elif [[ -n "$short" ]]; then
      exclusion="($short $long)"
    else
      exclusion="($long)"
    fi
    if [[ "$arg" == - ]]; then
      action=""
      short_form="$short" long_form="$long"
    else
      short_form="$short+" long_form="$long="
      case "$arg" in
        folder) action=":folder:_files -/" ;;
        file) action=":file:_files" ;;
        value) action=":value: " ;;
        *) action=":${long#--}:(${arg//|/ })" ;;
      esac
    fi
    if [[ -n "$short" ]]; then
      echo "  '$exclusion'{$short_form,$long_form}'$desc$action' \\"
    else
      echo "  '$exclusion$long_form$desc$action' \\"
    fi
  done
  echo "  '*:folder:_files -/'"
} >"$out/zsh/_veltrix-cli"

# ---- fish ------------------------------------------------------------------
{
  echo "# fish completion for veltrix-cli"
  echo "# $header"
  echo
  echo "complete -c veltrix-cli -f -a '(__fish_complete_directories (commandline -ct))'"
  for ((i = 0; i < count; i++)); do
    line="complete -c veltrix-cli"
    [[ -n "${shorts[i]}" ]] && line+=" -s ${shorts[i]#-}"
    line+=" -l ${longs[i]#--}"
    case "${args[i]}" in
      -) ;;
      folder) line+=" -x -a '(__fish_complete_directories (commandline -ct))'" ;;
      file) line+=" -r -F" ;;
      value) line+=" -x" ;;
      # Each value with an empty description of its own, so fish doesn't
      # repeat the option's description beside every value.
      *) line+=" -x -a \"(printf '%s\\t\\n' ${args[i]//|/ })\"" ;;
    esac
    line+=" -d '${descs[i]}'"
    echo "$line"
  done
} >"$out/fish/veltrix-cli.fish"
