# bash completion for eqptool: its commands, their options, and equipment,
# CSV or JSON files where each command takes them.

# _eqptool_files PATTERN: the files matching PATTERN, and folders to go into.
_eqptool_files() {
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -X "!$1" -- "$cur") $(compgen -d -- "$cur"))
}

_eqptool() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local eqp='*.[Ee][Qq][Pp]' table='@(*.[Cc][Ss][Vv]|*.[Jj][Ss][Oo][Nn]|*.[Jj][Ss][Oo][Nn][Ll])'
  local command="" positional=0 i word
  shopt -s extglob  # for the pattern of tables; bash-completion has it on anyway
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -z $command ]]; then
      [[ $word == -* ]] || command=$word
      continue
    fi
    case $word in
      -o | --output | -f | --format | -u | --units | --name) ((i++)) ;;  # the option's value
      -*) ;;
      *) ((positional++)) ;;
    esac
  done

  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "export import diff show set merge --help --version" -- "$cur"))
    return
  fi
  case $prev in
    -o | --output)
      if [[ $command == merge ]]; then _eqptool_files "$eqp"; else _eqptool_files "$table"; fi
      return
      ;;
    -f | --format)
      COMPREPLY=($(compgen -W "csv json jsonl" -- "$cur"))
      return
      ;;
    -u | --units | --name) return ;;
  esac
  local options
  case $command in
    export) options="-o --output -s --shown -f --format -u --units --name --help" ;;
    import) options="-n --dry-run -s --shown -f --format --help" ;;
    diff) options="-s --shown --help" ;;
    show) options="--help" ;;
    set) options="-n --dry-run -s --shown --help" ;;
    merge) options="-o --output --help" ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  case $command:$positional in
    export:0 | import:0 | diff:0 | diff:1 | show:0 | set:0 | merge:[012]) _eqptool_files "$eqp" ;;
    import:1) _eqptool_files "$table" ;;
  esac
}
complete -F _eqptool eqptool
