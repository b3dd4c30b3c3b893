# bash completion for eqptool: its commands, each command's options, option
# values, and equipment, CSV or JSON files where each command takes them.

# _eqptool_files PATTERN...: folders to go into, and the files matching a PATTERN.
_eqptool_files() {
  local IFS=$'\n' pattern
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -d -- "$cur"))
  for pattern; do
    COMPREPLY+=($(compgen -f -X "!$pattern" -- "$cur"))
  done
}

# _eqptool_fields PROGRAM FILE [--shown]: the columns of FILE's export as FIELD=, for set.
_eqptool_fields() {
  local program=$1 header
  shift
  header=$("$program" export "$@" --units 1 2>/dev/null | head -n 1)
  header=${header%$'\r'}
  [[ -n $header ]] || return
  compopt -o nospace 2>/dev/null
  COMPREPLY=($(compgen -W "${header//,/ }" -X index -S = -- "$cur"))
}

_eqptool() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--output=FILE" arrives as three words: --output, = and FILE.
  if [[ $cur == = ]]; then
    cur=""
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  local eqp='*.[Ee][Qq][Pp]' csv='*.[Cc][Ss][Vv]' json='*.[Jj][Ss][Oo][Nn]' jsonl='*.[Jj][Ss][Oo][Nn][Ll]'

  # The command, the arguments before the cursor without the options, and --shown.
  local command="" shown="" options_end="" i word
  local -a arguments=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -z $command ]]; then
      [[ $word == -* ]] || command=$word
    elif [[ -n $options_end || $word != -?* ]]; then
      arguments+=("$word")
    else
      case $word in
        --) options_end=1 ;;
        -s | --shown) shown=--shown ;;
        -o | --output | -f | --format | -u | --units | --name | -w | --where)
          ((i++))  # the option's value
          [[ ${COMP_WORDS[i]} == = ]] && ((i++))
          ;;
      esac
    fi
  done

  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "export import diff show set merge --help --version" -- "$cur"))
    return
  fi
  local options
  case $command in
    export) options="-o --output -s --shown -f --format -u --units --name" ;;
    import) options="-n --dry-run -s --shown -f --format --ignore-unknown" ;;
    diff) options="-s --shown" ;;
    show) options="-a --all -r --raw" ;;
    set) options="-s --shown -n --dry-run -u --units --name -w --where" ;;
    merge) options="-o --output --conflicts" ;;
    *) return ;;
  esac

  if [[ -z $options_end ]]; then
    case $prev in
      -o | --output)
        if [[ $command == merge ]]; then _eqptool_files "$eqp"; else _eqptool_files "$csv" "$json" "$jsonl"; fi
        return
        ;;
      -f | --format)
        COMPREPLY=($(compgen -W "csv json jsonl" -- "$cur"))
        return
        ;;
      -u | --units | --name | -w | --where) return ;;
    esac
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$options -h --help" -- "$cur"))
      return
    fi
  fi
  case $command:${#arguments[@]} in
    export:0 | import:0 | diff:[01] | show:0 | set:0 | merge:[012]) _eqptool_files "$eqp" ;;
    import:1) _eqptool_files "$csv" "$json" "$jsonl" ;;
    set:1) ;;  # the unit: an index or a name
    set:*) _eqptool_fields "${COMP_WORDS[0]}" "${arguments[0]}" $shown ;;
  esac
}
complete -F _eqptool eqptool
